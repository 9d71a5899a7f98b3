#include "platform/audio/QtSoundPlayer.h"

#include "platform/Logging.h"
#include "platform/audio/WavFile.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// How long a request may take to reach the device (reading the file, the server's answer)
// and then to be heard (its first moment) before a wait for it gives up: a server that takes
// the connection and never answers holds the sound thread, not the waiting one.
constexpr milliseconds kConnectAllowance{1500};
constexpr milliseconds kStartAllowance{3000};
// A synchronous play waits for at most this much of a sound, so a long (or endless) file
// cannot hold the window; the sound itself plays on.
constexpr microseconds kLongestWait{10'000'000};
// Beyond its length, how long a sound may take before the device counts as stuck (a server
// may take a second or two of latency before it starts a new stream).
constexpr microseconds kEndAllowance{3'000'000};
constexpr int kPollMs = 10;
// How much of a sound must have played before it counts as heard. The server drops what a
// client has sent but not yet played when the client goes, so a process that ends the moment
// its sound has begun leaves nothing audible.
constexpr microseconds kHeard{300'000};
// Beyond its length, how long the end of the process waits for the end sound to be done.
constexpr microseconds kExitAllowance{1'000'000};
// A sound that has not moved on for this long plays no more: the server stopped answering (or
// the sound thread is held inside the sound library by it). Nothing waits for it any longer.
constexpr milliseconds kStalled{700};

// The sound's frames, then silence without end. The audio sink of Qt 6.4 asks the server to
// drain when its source runs out and calls back into itself when the drain completes, even
// after it has been deleted; a source that never runs out keeps that path shut. The sound is
// stopped once the device has played its length.
class FramesThenSilence : public QIODevice {
public:
    FramesThenSilence(QByteArray frames, char silence) : frames_(std::move(frames)), silence_(silence)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return false; }
    qint64 bytesAvailable() const override { return qint64(frames_.size() - at_) + (qint64(1) << 30); }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 fromFrames = std::min<qint64>(max, frames_.size() - at_);
        std::memcpy(data, frames_.constData() + at_, size_t(fromFrames));
        at_ += fromFrames;
        std::memset(data + fromFrames, silence_, size_t(max - fromFrames));
        return max;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray frames_;
    qsizetype at_ = 0;
    char silence_;
};
} // namespace

// Requests from the window's thread and how far the sound thread has got with them.
struct SoundRequests {
    std::mutex mutex;
    std::condition_variable changed;
    quint64 latest = 0;   // the newest request
    QString path;         // its file
    quint64 started = 0;  // the newest request the device has taken
    quint64 heard = 0;    // the newest request the device has played for a moment
    quint64 done = 0;     // the newest request that has ended, failed or been cut off
    qint64 durationUs = -1;
    quint64 playing = 0;  // the request the device plays now
    qint64 playedUs = 0;  // how much of it has played

    void mark(quint64 SoundRequests::*field, quint64 id)
    {
        {
            std::lock_guard lock(mutex);
            this->*field = std::max(this->*field, id);
        }
        changed.notify_all();
    }
};

// Lives on the sound thread; every member runs there.
class SoundThreadWorker : public QObject {
public:
    explicit SoundThreadWorker(std::shared_ptr<SoundRequests> requests)
        : requests_(std::move(requests)), poll_(new QTimer(this))
    {
        poll_->setInterval(kPollMs);
        QObject::connect(poll_, &QTimer::timeout, this, [this] { check(); });
    }

    // Takes the newest request. Tearing down a sink runs queued events, which can call in here
    // again: that call only asks the running one to look once more.
    void serve()
    {
        if (busy_) {
            again_ = true;
            return;
        }
        busy_ = true;
        do {
            again_ = false;
            serveNewest();
        } while (again_);
        busy_ = false;
    }

    // Stops the sound (if any) and drops the device.
    void release()
    {
        poll_->stop();
        auto sink = std::move(sink_);
        auto source = std::move(source_);
        if (sink)
            sink->stop();
        sink.reset();
        source.reset();
    }

private:
    void serveNewest()
    {
        quint64 id;
        QString path;
        {
            std::lock_guard lock(requests_->mutex);
            id = requests_->latest;
            path = requests_->path;
        }
        if (id == current_)
            return;
        release(); // a new request cuts off the sound still playing
        current_ = id;
        requests_->mark(&SoundRequests::done, id - 1);

        std::optional<WavSound> sound = ReadWavFile(path);
        if (!sound) {
            qCWarning(lcSound).noquote() << "Sound not played, not a readable WAV file of a known kind:" << path;
            return requests_->mark(&SoundRequests::done, id);
        }
        {
            std::lock_guard lock(requests_->mutex);
            if (requests_->latest != id)
                return; // a newer request is queued behind this one
            requests_->durationUs = sound->durationUs();
        }
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            qCWarning(lcSound).noquote() << "Sound not played, no sound server or output device:" << path;
            return requests_->mark(&SoundRequests::done, id);
        }

        durationUs_ = sound->durationUs();
        const char silence = sound->format.sampleFormat() == QAudioFormat::UInt8 ? char(0x80) : char(0);
        source_ = std::make_unique<FramesThenSilence>(std::move(sound->frames), silence);
        sink_ = std::make_unique<QAudioSink>(device, sound->format);
        sink_->start(source_.get());
        if (!sink_ || sink_->state() == QAudio::StoppedState) {
            qCWarning(lcSound).noquote() << "Sound not played, the device" << device.description()
                                         << "refused it (error" << (sink_ ? int(sink_->error()) : -1) << "):" << path;
            release();
            return requests_->mark(&SoundRequests::done, id);
        }
        heard_ = false;
        since_.start();
        poll_->start();
        requests_->mark(&SoundRequests::started, id);
    }

    // The sink reports running out of data long before the server has played it, so the end
    // is when the device has played the whole length.
    void check()
    {
        if (!sink_)
            return poll_->stop();
        const qint64 played = sink_->processedUSecs();
        {
            std::lock_guard lock(requests_->mutex);
            requests_->playing = current_;
            requests_->playedUs = played;
        }
        if (!heard_ && played >= std::min(durationUs_, qint64(kHeard.count()))) {
            heard_ = true;
            requests_->mark(&SoundRequests::heard, current_);
        }
        const bool failed = sink_->state() == QAudio::StoppedState && sink_->error() != QAudio::NoError;
        const bool stuck = since_.nsecsElapsed() / 1000 > durationUs_ + kEndAllowance.count();
        if (played >= durationUs_ || failed || stuck) {
            if (failed)
                qCWarning(lcSound) << "Sound cut off, the device stopped with error" << int(sink_->error()) << "after"
                                   << played / 1000 << "ms";
            else if (stuck && played < durationUs_)
                qCWarning(lcSound) << "Sound cut off, the device played" << played / 1000 << "of" << durationUs_ / 1000
                                   << "ms in the time allowed";
            release();
            requests_->mark(&SoundRequests::done, current_);
        }
    }

    std::shared_ptr<SoundRequests> requests_;
    QTimer* poll_;
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<QIODevice> source_;
    qint64 durationUs_ = 0;
    quint64 current_ = 0;
    QElapsedTimer since_;
    bool heard_ = false;
    bool busy_ = false;
    bool again_ = false;
};

QtSoundPlayer::QtSoundPlayer()
    : requests_(std::make_shared<SoundRequests>()), thread_(new QThread), worker_(new SoundThreadWorker(requests_))
{
    thread_->setObjectName(QStringLiteral("sound"));
    worker_->moveToThread(thread_);
    thread_->start();
}

QtSoundPlayer::~QtSoundPlayer()
{
    SoundThreadWorker* worker = worker_;
    QMetaObject::invokeMethod(worker, [worker] {
        worker->release();
        delete worker;
    });
    thread_->quit();
    // A thread held inside the sound library by a server that stopped answering cannot be
    // joined; it is left to the end of the process rather than hang the exit.
    if (thread_->wait(1000))
        delete thread_;
}

void QtSoundPlayer::play(const QString& path, bool wait)
{
    quint64 id;
    {
        std::lock_guard lock(requests_->mutex);
        id = ++requests_->latest;
        requests_->path = path;
        requests_->durationUs = -1;
    }
    SoundThreadWorker* worker = worker_;
    QMetaObject::invokeMethod(worker, [worker] { worker->serve(); });
    if (!wait)
        return;

    // The window's thread stays here, taking no input, until the sound has ended.
    awaitRequest(id, microseconds(kLongestWait), kEndAllowance);
}

void QtSoundPlayer::awaitEnd(int maxSoundMs)
{
    quint64 id;
    {
        std::lock_guard lock(requests_->mutex);
        id = requests_->latest;
    }
    awaitRequest(id, microseconds(qint64(std::max(maxSoundMs, 0)) * 1000), kExitAllowance);
}

// The wait is bounded: first by the time a sound may take to reach the device and to be heard,
// then by what is left of its length (at most longest), with slack for a sound that is not cut
// at that bound; and it ends when the sound stops moving on.
void QtSoundPlayer::awaitRequest(quint64 id, microseconds longest, microseconds slack)
{
    std::unique_lock lock(requests_->mutex);
    Clock::time_point until = Clock::now() + kConnectAllowance;
    bool started = false;
    bool heard = false;
    qint64 played = -1;
    Clock::time_point movedAt = Clock::now();
    while (requests_->done < id && Clock::now() < until) {
        if (!started && requests_->started >= id) {
            started = true;
            until = Clock::now() + kStartAllowance;
        }
        if (!heard && requests_->heard >= id && requests_->durationUs >= 0) {
            heard = true;
            // Marked heard once kHeard of it (or all of a shorter one) has played.
            const microseconds length(requests_->durationUs);
            const microseconds left = std::min(length, longest) - std::min(length, kHeard);
            until = Clock::now() + std::max(left, microseconds(0)) + (length <= longest ? slack : microseconds(0));
        }
        if (heard && requests_->playing == id) {
            if (requests_->playedUs != played) {
                played = requests_->playedUs;
                movedAt = Clock::now();
            } else if (Clock::now() - movedAt > kStalled) {
                qCWarning(lcSound) << "Stopped waiting for the end of a sound: the device stalled";
                return;
            }
        }
        requests_->changed.wait_until(lock, std::min(until, Clock::now() + milliseconds(100)));
    }
    // A sound longer than the wait is cut there by design; anything else gave up.
    if (requests_->done < id && !(heard && microseconds(requests_->durationUs) > longest))
        qCWarning(lcSound) << "Stopped waiting for the end of a sound: it had not"
                           << (!started ? "reached the device" : !heard ? "been heard" : "ended") << "in the time allowed";
}
