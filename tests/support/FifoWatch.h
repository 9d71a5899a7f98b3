#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A FIFO put in a file's place. Whoever opens it to read waits for a writer; after `ms` the
// watch lets such an open go on (it opens and closes the writing end, writing nothing) and
// notes that someone waited, so a test of a short step shows the wait instead of hanging
// (ms 0: it never does; a test whose windows must appear in time sees the hang itself). It
// keeps a reading end of its own, so that anything written into the FIFO stays there for the
// test to see.
class FifoWatch {
public:
    explicit FifoWatch(const QString& path, int ms = 10000) : path_(QFile::encodeName(path))
    {
        made_ = ::mkfifo(path_.constData(), 0600) == 0;
        reader_ = ::open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (ms <= 0)
            return;
        thread_ = std::thread([this, ms] {
            std::unique_lock lock(mutex_);
            if (wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; }))
                return;
            waited_ = true;
            while (!done_) {
                const int w = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (w >= 0)
                    ::close(w);
                wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; });
            }
        });
    }
    ~FifoWatch()
    {
        stop();
        if (reader_ >= 0)
            ::close(reader_);
    }
    bool made() const { return made_ && reader_ >= 0; }
    // Ends the watch; true when someone waited on the FIFO.
    bool stop()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return waited_;
    }
    // What was written into the FIFO.
    QByteArray written() const
    {
        QByteArray out;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(reader_, buf, sizeof buf)) > 0)
            out.append(buf, n);
        return out;
    }
    bool stillAFifo() const
    {
        struct stat st;
        return ::lstat(path_.constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

private:
    QByteArray path_;
    bool made_ = false;
    int reader_ = -1;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool waited_ = false;
    std::thread thread_;
};
