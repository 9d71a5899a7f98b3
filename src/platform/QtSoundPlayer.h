#pragma once

#include "platform/SoundPlayer.h"

#include <memory>

class QSoundEffect;

// WAV playback through Qt Multimedia. One sound at a time: a new request cuts off the
// one still sounding. Without a sound device, or with a file that cannot play, silence.
class QtSoundPlayer : public SoundPlayer {
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;
    void play(const QString& path, bool wait) override;

private:
    std::unique_ptr<QSoundEffect> effect_;
};
