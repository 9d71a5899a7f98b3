// The real program with its own sounds: the start sound is heard, from the program folder,
// once, with or without the title window; with the sound switch off nothing is; the end sound
// is heard to its end while the window has gone, and a new start is let in meanwhile. Without a
// sound server, or with one that never answers or stops answering, the program runs and ends
// as always, silently.
#include "MonitorRecording.h"
#include "ProgramProcess.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "WavBuilder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {
QStringList windowsOf(qint64 pid) { return desktop::Current().windowsOf(pid); }

// 終了(&X) of the menu 形式(&C), typed into the program's window.
void chooseExit(const QString& window)
{
    desktop::Current().keysToFocus(window, {QStringLiteral("alt+c"), QStringLiteral("x")}, 100);
}

sockaddr_un unixAddress(const QString& path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    std::memcpy(addr.sun_path, p.constData(), std::min(size_t(p.size()), sizeof addr.sun_path - 1));
    return addr;
}

// A sound server that stops answering in the middle: a socket that passes everything on to the
// private server until freeze(), and from then on neither reads nor writes (the connection
// stays open, as a stopped server's does).
class FreezingServer {
public:
    FreezingServer(const QString& path, const QString& serverPath) : serverPath_(serverPath)
    {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un addr = unixAddress(path);
        ok_ = listener_ >= 0 && ::bind(listener_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0
            && ::listen(listener_, 16) == 0;
        if (ok_)
            thread_ = std::thread([this] { run(); });
    }
    ~FreezingServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (int fd : fds_)
            ::close(fd);
        if (listener_ >= 0)
            ::close(listener_);
    }
    bool ok() const { return ok_; }
    void freeze() { frozen_ = true; }

private:
    void run()
    {
        while (!stop_) {
            std::vector<pollfd> p{{listener_, POLLIN, 0}};
            if (!frozen_)
                for (int fd : fds_)
                    p.push_back({fd, POLLIN, 0});
            if (::poll(p.data(), nfds_t(p.size()), 50) <= 0 || frozen_)
                continue;
            if (p[0].revents & POLLIN)
                accept();
            for (size_t i = 1; i < p.size(); ++i)
                if (p[i].revents & (POLLIN | POLLHUP))
                    pass(int(i - 1));
        }
    }
    void accept()
    {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un addr = unixAddress(serverPath_);
        if (client < 0 || server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(client);
            ::close(server);
            return;
        }
        fds_.push_back(client);
        fds_.push_back(server);
    }
    // From fds_[i] to its partner (clients and servers alternate).
    void pass(int i)
    {
        char buf[65536];
        const ssize_t n = ::read(fds_[size_t(i)], buf, sizeof buf);
        if (n > 0)
            [[maybe_unused]] ssize_t w = ::write(fds_[size_t(i ^ 1)], buf, size_t(n));
    }

    QString serverPath_;
    int listener_ = -1;
    bool ok_ = false;
    std::vector<int> fds_;
    std::atomic<bool> frozen_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class ProgramSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        PASTREL_SKIP_WITHOUT_DESKTOP();
        ASSERT_EQ(run.prepare(false, {"tabctl32.ocx", "pastrel-sound.so", "media/chord.wav", "media/tada.wav"}).toStdString(), "");
    }
    void TearDown() override
    {
        for (QProcess* p : {&program, &next}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
        }
    }
    // A steady tone of the given length in the program folder, for a sound's heard length.
    QString putTone(const char* name, double seconds)
    {
        WavSpec s;
        s.seconds = seconds;
        putBytes(appDir + u'/' + QString::fromLatin1(name), wavBytes(s));
        return QString::fromLatin1(name);
    }

    // One recording for the tests that need it: parec takes a while to get its first samples.
    bool needsServer()
    {
        if (!recording && missing.isEmpty()) {
            missing = soundServerMissing();
            if (missing.isEmpty()) {
                recording = new MonitorRecording;
                if (!recording->start())
                    missing = QStringLiteral("parec records nothing from the sound server");
            }
        }
        return missing.isEmpty();
    }
    static void TearDownTestSuite()
    {
        delete recording;
        recording = nullptr;
    }

    // Starts the program and returns once its main window is on the screen.
    bool launch(const QString& settings, const QString& pulseServer = {})
    {
        putBytes(ini, settings.toUtf8());
        return launch(program, pulseServer);
    }
    // Another start with the settings as they are.
    bool launch(QProcess& proc, const QString& pulseServer = {})
    {
        QProcessEnvironment env = run.environment();
        if (!pulseServer.isEmpty()) {
            env.insert(QStringLiteral("PULSE_SERVER"), pulseServer);
            // The sound library keeps a cookie; not in the user's home.
            env.insert(QStringLiteral("PULSE_COOKIE"), dir.filePath(QStringLiteral("cookie")));
        }
        // With rules set, the program's own error output is kept, to be read.
        if (!loggingRules.isEmpty())
            env.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
        return run.launch(proc, env, loggingRules.isEmpty() ? QProcess::ForwardedErrorChannel : QProcess::SeparateChannels)
            && waitFor([&] { return !windowsOf(proc.processId()).isEmpty(); }, 10000);
    }

    bool endsBy(int ms)
    {
        ::kill(pid_t(program.processId()), SIGTERM);
        return waitFor([&] { return program.state() == QProcess::NotRunning; }, ms);
    }

    ProgramUnderTest run;
    QTemporaryDir& dir = run.dir;
    const QString& appDir = run.appDir;
    const QString& ini = run.ini;
    QString loggingRules; // set: the program's own error output is kept, to be read
    QProcess program;
    QProcess next;
    static inline QString missing;
    static inline MonitorRecording* recording = nullptr;
    MonitorRecording& rec() { return *recording; }
};
} // namespace

// Asked for as the memories show and again as the start ends (behind the title window, a
// second later): heard once.
TEST_F(ProgramSound, StartSoundIsHeardOnceFromTheProgramFolder)
{
    if (!needsServer())
        GTEST_SKIP() << missing.toStdString();
    for (const char* titleLogo : {"1", "0"}) {
        SCOPED_TRACE(titleLogo);
        const qint64 from = rec().now();
        ASSERT_TRUE(launch(QStringLiteral("[Settei]\nTitleLogo=%1\n[Sounds]\nProgStart=media/chord.wav\n")
                               .arg(QLatin1String(titleLogo))));
        const qint64 end = rec().recordFor(3500);
        // The chord lasts 1.2 s and decays: its tail lies below the threshold.
        const int heard = rec().loudMs(from, end);
        EXPECT_GE(heard, 700);
        EXPECT_LE(heard, 1300);
        const qint64 first = rec().firstLoud(from, end);
        EXPECT_LE(MonitorRecording::toMs(rec().lastLoud(from, end) - first), 1300);
        EXPECT_TRUE(endsBy(10000));
    }
}

TEST_F(ProgramSound, SoundSwitchOffIsSilence)
{
    if (!needsServer())
        GTEST_SKIP() << missing.toStdString();
    const qint64 from = rec().now();
    ASSERT_TRUE(launch(QStringLiteral("[Settei]\nTitleLogo=1\nSoundVis=0\n[Sounds]\n"
                                      "ProgStart=media/chord.wav\nProgEnd=media/tada.wav\n")));
    rec().recordFor(1500);
    ASSERT_TRUE(endsBy(10000));
    EXPECT_EQ(rec().loudMs(from, rec().recordFor(800)), 0);
}

// The window goes at once; the process stays, hidden, until the end sound has played to its
// end, after a start with a start sound (the player ready) and without one (the player made by
// the end sound itself), by 終了 and by a termination alike.
TEST_F(ProgramSound, EndSoundIsHeardToItsEndAfterTheWindowHasGone)
{
    if (!needsServer())
        GTEST_SKIP() << missing.toStdString();
    const QString end = putTone("media/end.wav", 1.35);
    for (const bool startSound : {false, true}) {
        for (const bool byMenu : {true, false}) {
            SCOPED_TRACE(std::string(byMenu ? "終了" : "SIGTERM") + (startSound ? ", start sound" : ""));
            ASSERT_TRUE(launch(QStringLiteral("[Settei]\nTitleLogo=1\n[Sounds]\nProgEnd=%1\n%2")
                                   .arg(end, startSound ? QStringLiteral("ProgStart=media/chord.wav\n") : QString())));
            const QStringList windows = windowsOf(program.processId());
            ASSERT_EQ(windows.size(), 1);
            const qint64 closing = rec().recordFor(startSound ? 2000 : 1000);
            if (byMenu)
                chooseExit(windows.first());
            else
                ::kill(pid_t(program.processId()), SIGTERM);
            EXPECT_TRUE(waitFor([&] { return windowsOf(program.processId()).isEmpty(); }, 1500));
            EXPECT_EQ(program.state(), QProcess::Running) << "stays for its end sound";
            ASSERT_TRUE(waitFor([&] { return program.state() == QProcess::NotRunning; }, 10000));
            EXPECT_EQ(program.exitCode(), 0);
            const qint64 after = rec().recordFor(800);
            const int heard = rec().loudMs(closing, after);
            std::cout << "end sound of 1350 ms heard for " << heard << " ms\n";
            EXPECT_GE(heard, 1250);
            EXPECT_LE(heard, 1450);
        }
    }
}

// A long end sound keeps the process for 5 s of it, no longer.
TEST_F(ProgramSound, ALongEndSoundIsHeardForFiveSeconds)
{
    if (!needsServer())
        GTEST_SKIP() << missing.toStdString();
    const QString end = putTone("media/end.wav", 8.0);
    ASSERT_TRUE(launch(QStringLiteral("[Settei]\nTitleLogo=1\n[Sounds]\nProgEnd=%1\n").arg(end)));
    const qint64 closing = rec().recordFor(500);
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return program.state() == QProcess::NotRunning; }, 10000));
    const int heard = rec().loudMs(closing, rec().recordFor(800));
    std::cout << "end sound of 8000 ms heard for " << heard << " ms\n";
    EXPECT_GE(heard, 4800);
    EXPECT_LE(heard, 5300);
}

// While the first copy plays its end sound, a new start is accepted: its main window comes, no
// refusal message.
TEST_F(ProgramSound, AStartRightAfterExitIsAccepted)
{
    if (!needsServer())
        GTEST_SKIP() << missing.toStdString();
    const QString end = putTone("media/end.wav", 4.0);
    ASSERT_TRUE(launch(QStringLiteral("[Settei]\nTitleLogo=1\nSecondStart=0\n[Sounds]\nProgEnd=%1\n").arg(end)));
    const QStringList windows = windowsOf(program.processId());
    ASSERT_EQ(windows.size(), 1);
    QThread::msleep(500);
    QElapsedTimer sinceExit;
    sinceExit.start();
    chooseExit(windows.first());
    ASSERT_TRUE(waitFor([&] { return windowsOf(program.processId()).isEmpty(); }, 3000));
    const qint64 windowGone = sinceExit.elapsed();
    ASSERT_EQ(program.state(), QProcess::Running) << "the first copy lingers for its end sound";

    ASSERT_TRUE(launch(next));
    const qint64 accepted = sinceExit.elapsed();
    std::cout << "from 終了: window gone after " << windowGone << " ms, next start's window after " << accepted
              << " ms\n";
    EXPECT_EQ(program.state(), QProcess::Running) << "the start came while the first copy lingered";
    QThread::msleep(300);
    const QStringList nextWindows = windowsOf(next.processId());
    ASSERT_EQ(nextWindows.size(), 1);
    EXPECT_EQ(desktop::Current().kindOf(nextWindows.first()), desktop::WindowKind::Normal)
        << "the main window, not the refusal message";
    EXPECT_EQ(next.state(), QProcess::Running);

    EXPECT_TRUE(waitFor([&] { return program.state() == QProcess::NotRunning; }, 10000));
    ::kill(pid_t(next.processId()), SIGTERM);
    EXPECT_TRUE(waitFor([&] { return next.state() == QProcess::NotRunning; }, 10000));
}

// No server at the given address, or one that takes the connection and never answers (the
// sound library then waits for its own timeout of half a minute): the window comes, answers a
// termination soon, and nothing else opens.
TEST_F(ProgramSound, WithoutAWorkingSoundServerTheProgramRunsAndEndsSilently)
{
    const QString stalledPath = dir.filePath(QStringLiteral("stalled"));
    const int stalled = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(stalled, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(stalledPath);
    ASSERT_LT(size_t(p.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    ASSERT_EQ(::bind(stalled, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(stalled, 16), 0); // connections wait in the backlog, never accepted

    // The silence is no longer without a word, for a user who asks: what the sound thread found,
    // or, when it is held inside the sound library, that the exit stopped waiting for it.
    const struct {
        QString server;
        const char* logged;
    } servers[] = {
        {QStringLiteral("unix:") + dir.filePath(QStringLiteral("nothing-here")),
         "pastrel.sound: Sound not played, no sound server or output device: "},
        {QStringLiteral("unix:") + stalledPath,
         "pastrel.sound: Stopped waiting for the end of a sound: it had not reached the device"},
    };
    loggingRules = QStringLiteral("pastrel.*=true");
    for (const auto& [server, logged] : servers) {
        SCOPED_TRACE(server.toStdString());
        ASSERT_TRUE(launch(QStringLiteral("[Settei]\nTitleLogo=1\n[Sounds]\n"
                                          "ProgStart=media/chord.wav\nProgEnd=media/tada.wav\n"),
                           server));
        QThread::msleep(1500);
        EXPECT_EQ(windowsOf(program.processId()).size(), 1) << "only the main window, no message";
        // The end sound that never begins keeps the process for a short allowance at most.
        QElapsedTimer ending;
        ending.start();
        EXPECT_TRUE(endsBy(10000));
        std::cout << "ended " << ending.elapsed() << " ms after the termination\n";
        EXPECT_LT(ending.elapsed(), 4000);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(bytesOf(ini).contains("SoundVis=1")) << "settings saved on the way out";
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_TRUE(said.contains(QLatin1String(logged))) << said.toStdString();
    }
    ::close(stalled);
}

// The server stops answering while the end sound plays: the process does not wait for the rest
// of the sound, nor for the server.
TEST_F(ProgramSound, AServerThatStopsAnsweringDuringTheEndSoundDoesNotHoldTheExit)
{
    if (!needsServer())
        GTEST_SKIP() << missing.toStdString();
    const QString server = qEnvironmentVariable("PULSE_SERVER");
    ASSERT_TRUE(server.startsWith(u"unix:"));
    FreezingServer freezing(dir.filePath(QStringLiteral("freezing")), server.mid(5));
    ASSERT_TRUE(freezing.ok());
    const QString end = putTone("media/end.wav", 4.0);
    putBytes(ini, QStringLiteral("[Settei]\nTitleLogo=1\n[Sounds]\nProgEnd=%1\n").arg(end).toUtf8());
    ASSERT_TRUE(launch(program, QStringLiteral("unix:") + dir.filePath(QStringLiteral("freezing"))));
    QThread::msleep(500);
    const qint64 closing = rec().now();
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return rec().loudMs(closing, rec().now()) >= 500; }, 5000)) << "the end sound plays";
    freezing.freeze();
    QElapsedTimer sinceFreeze;
    sinceFreeze.start();
    ASSERT_TRUE(waitFor([&] { return program.state() == QProcess::NotRunning; }, 15000));
    std::cout << "ended " << sinceFreeze.elapsed() << " ms after the server stopped answering\n";
    EXPECT_LT(sinceFreeze.elapsed(), 2500) << "3.5 s of the sound were left";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
}
