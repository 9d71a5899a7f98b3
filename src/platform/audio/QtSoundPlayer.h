#pragma once

#include "platform/SoundPlayer.h"

#include <QtGlobal>

#include <chrono>
#include <memory>

class QThread;
class SoundThreadWorker;
struct SoundRequests;

// WAV playback through Qt Multimedia's audio sink, on a thread of its own: reading the file,
// connecting to the sound server (which can stall for the server's whole timeout) and feeding
// the device never hold up the window. One sound at a time: a new request cuts off the one
// still sounding. Without a device or server, or with a file that cannot play, silence.
class QtSoundPlayer : public SoundPlayer {
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;
    void play(const QString& path, bool wait) override;
    void awaitEnd(int maxSoundMs) override;

private:
    void awaitRequest(quint64 id, std::chrono::microseconds longest, std::chrono::microseconds slack);

    std::shared_ptr<SoundRequests> requests_;
    QThread* thread_;
    SoundThreadWorker* worker_;
};
