#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>
#include <QVector>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The private sound server that ./test.sh starts (scripts/pulse.sh) plays into a null sink;
// recording that sink's monitor with parec shows what reached the server.
//
// Why the tests cannot run, or an empty text when they can.
inline QString soundServerMissing()
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER") || qEnvironmentVariableIsEmpty("PASTREL_TEST_SINK"))
        return QStringLiteral("no private sound server (PULSE_SERVER and PASTREL_TEST_SINK unset): "
                              "./test.sh starts one with scripts/pulse.sh");
    for (const char* tool : {"pactl", "parec"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("%1 is missing (package pulseaudio-utils)").arg(QString::fromLatin1(tool));
    QProcess info;
    info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    if (!info.waitForFinished(5000) || info.exitCode() != 0) {
        info.kill();
        info.waitForFinished(1000);
        return QStringLiteral("the sound server at %1 does not answer").arg(qEnvironmentVariable("PULSE_SERVER"));
    }
    return {};
}

// Mono 16-bit samples of the monitor at a low rate, counted from the start of the recording.
// A thread of its own drains parec all the time, so a test that blocks (a synchronous play)
// or a pause between tests never makes the server drop samples and shift the timeline.
class MonitorRecording {
public:
    static constexpr int kRate = 8000;
    static constexpr int kWindowMs = 20;
    // Louder than this in a window is sound; the null sink gives exact zeros for silence.
    static constexpr double kLoud = 200.0;

    ~MonitorRecording()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable())
            reader_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }

    // Starts recording and returns once samples flow (the null sink only lowers its latency
    // for a reader after its current block).
    bool start()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        const std::string device = qEnvironmentVariable("PASTREL_TEST_SINK").toStdString() + ".monitor";
        const std::string rate = "--rate=" + std::to_string(kRate);
        const char* argv[] = {"parec", "-d", device.c_str(), "--raw", "--format=s16le", rate.c_str(),
                              "--channels=1", "--latency-msec=10", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        const int failed = ::posix_spawnp(&pid_, "parec", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        fd_ = fds[0];
        if (failed != 0) {
            pid_ = 0;
            return false;
        }
        reader_ = std::thread([this] {
            char buf[4096];
            ssize_t n;
            while ((n = ::read(fd_, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
                std::lock_guard lock(mutex_);
                pending_.append(buf, qsizetype(std::max<ssize_t>(n, 0)));
                const qsizetype whole = pending_.size() / 2;
                const qsizetype at = samples_.size();
                samples_.resize(at + whole);
                std::memcpy(samples_.data() + at, pending_.constData(), size_t(whole * 2));
                pending_.remove(0, whole * 2);
            }
        });
        QElapsedTimer t;
        t.start();
        while (now() < kRate / 10 && t.elapsed() < 10000)
            QThread::msleep(10);
        return now() >= kRate / 10;
    }

    // The position of what has been played up to now.
    qint64 now()
    {
        std::lock_guard lock(mutex_);
        return samples_.size();
    }

    // Records on for ms more (the caller's events still run); returns the position reached.
    qint64 recordFor(int ms)
    {
        const qint64 until = now() + qint64(ms) * kRate / 1000;
        QElapsedTimer t;
        t.start();
        while (now() < until && t.elapsed() < ms + 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return now();
    }

    // How long it was loud between two positions, in ms, counted in whole windows.
    int loudMs(qint64 from, qint64 to)
    {
        int loud = 0;
        forWindows(from, to, [&](qint64, double rms) { loud += rms > kLoud ? kWindowMs : 0; });
        return loud;
    }
    // Where sound last was between two positions, or -1.
    qint64 lastLoud(qint64 from, qint64 to)
    {
        qint64 last = -1;
        forWindows(from, to, [&](qint64 at, double rms) {
            if (rms > kLoud)
                last = at + kRate * kWindowMs / 1000;
        });
        return last;
    }
    // Where sound first was between two positions, or -1.
    qint64 firstLoud(qint64 from, qint64 to)
    {
        qint64 first = -1;
        forWindows(from, to, [&](qint64 at, double rms) {
            if (first < 0 && rms > kLoud)
                first = at;
        });
        return first;
    }
    static qint64 ms(int milliseconds) { return qint64(milliseconds) * kRate / 1000; }
    static int toMs(qint64 samples) { return int(samples * 1000 / kRate); }

private:
    template <class F> void forWindows(qint64 from, qint64 to, F f)
    {
        std::lock_guard lock(mutex_);
        const qint64 w = kRate * kWindowMs / 1000;
        to = std::min<qint64>(to, samples_.size());
        for (qint64 at = std::max<qint64>(from, 0); at + w <= to; at += w) {
            double sum = 0;
            for (qint64 i = at; i < at + w; ++i)
                sum += double(samples_[i]) * samples_[i];
            f(at, std::sqrt(sum / double(w)));
        }
    }

    pid_t pid_ = 0;
    int fd_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    QByteArray pending_;
    QVector<qint16> samples_;
};
