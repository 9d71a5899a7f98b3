// The real program with its own sounds: the start sound is heard, from the program folder,
// once; with the sound switch off nothing is; the end sound is heard although the process ends
// right after it. Without a sound server, or with one that never answers, the program runs and
// ends as always, silently.
#include "MonitorRecording.h"
#include "ProgramProcess.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
QStringList windowsOf(qint64 pid)
{
    QProcess x;
    x.start(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)});
    x.waitForFinished(3000);
    return QString::fromLatin1(x.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

class ProgramSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X server";
        appDir = dir.filePath(QStringLiteral("app"));
        ASSERT_TRUE(CopyProgramFolder(QStringLiteral(PASTREL_EXE), appDir,
                                      {"tabctl32.ocx", "pastrel-sound.so", "media/chord.wav", "media/tada.wav"}));
        ini = dir.filePath(QStringLiteral("config/Pastrel/Pastrel.ini"));
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(3000);
        }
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
        QProcessEnvironment env = PrivateFoldersEnvironment(dir.path());
        if (!pulseServer.isEmpty()) {
            env.insert(QStringLiteral("PULSE_SERVER"), pulseServer);
            // The sound library keeps a cookie; not in the user's home.
            env.insert(QStringLiteral("PULSE_COOKIE"), dir.filePath(QStringLiteral("cookie")));
        }
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(appDir + QStringLiteral("/pastrel"), {});
        return program.waitForStarted()
            && waitFor([&] { return !windowsOf(program.processId()).isEmpty(); }, 10000);
    }

    bool endsBy(int ms)
    {
        ::kill(pid_t(program.processId()), SIGTERM);
        return waitFor([&] { return program.state() == QProcess::NotRunning; }, ms);
    }

    QTemporaryDir dir;
    QString appDir;
    QString ini;
    QProcess program;
    static inline QString missing;
    static inline MonitorRecording* recording = nullptr;
    MonitorRecording& rec() { return *recording; }
};
} // namespace

// Requested twice at start (the second request restarts the first), heard once.
TEST_F(ProgramSound, StartSoundIsHeardOnceFromTheProgramFolder)
{
    if (!needsServer())
        GTEST_SKIP() << missing.toStdString();
    const qint64 from = rec().now();
    ASSERT_TRUE(launch(QStringLiteral("[Settei]\nTitleLogo=1\n[Sounds]\nProgStart=media/chord.wav\n")));
    const qint64 end = rec().recordFor(2500);
    // The chord lasts 1.2 s and decays: its tail lies below the threshold.
    const int heard = rec().loudMs(from, end);
    EXPECT_GE(heard, 700);
    EXPECT_LE(heard, 1300);
    const qint64 first = rec().firstLoud(from, end);
    EXPECT_LE(MonitorRecording::toMs(rec().lastLoud(from, end) - first), 1300);
    EXPECT_TRUE(endsBy(10000));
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

// The process ends right after the end sound's request: it waits until the sound is heard.
TEST_F(ProgramSound, EndSoundIsHeardAtExit)
{
    if (!needsServer())
        GTEST_SKIP() << missing.toStdString();
    const qint64 from = rec().now();
    ASSERT_TRUE(launch(QStringLiteral("[Settei]\nTitleLogo=1\n[Sounds]\nProgEnd=media/tada.wav\n")));
    const qint64 closing = rec().recordFor(1000);
    EXPECT_EQ(rec().loudMs(from, closing), 0) << "no start sound is set";
    ASSERT_TRUE(endsBy(10000));
    EXPECT_EQ(program.exitCode(), 0);
    const qint64 end = rec().recordFor(1000);
    EXPECT_GE(rec().loudMs(closing, end), 200);
}

// No server at the given address, or one that takes the connection and never answers (the
// sound library then waits for its own timeout of half a minute): the window comes, answers a
// termination at once, and nothing else opens.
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

    const QString servers[] = {QStringLiteral("unix:") + dir.filePath(QStringLiteral("nothing-here")),
                               QStringLiteral("unix:") + stalledPath};
    for (const QString& server : servers) {
        SCOPED_TRACE(server.toStdString());
        ASSERT_TRUE(launch(QStringLiteral("[Settei]\nTitleLogo=1\n[Sounds]\n"
                                          "ProgStart=media/chord.wav\nProgEnd=media/tada.wav\n"),
                           server));
        QThread::msleep(1500);
        EXPECT_EQ(windowsOf(program.processId()).size(), 1) << "only the main window, no message";
        EXPECT_TRUE(endsBy(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(bytesOf(ini).contains("SoundVis=1")) << "settings saved on the way out";
    }
    ::close(stalled);
}
