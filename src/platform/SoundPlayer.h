#pragma once

#include <QString>

// Plays one sound file. A new request cuts off the one still sounding; with wait the call
// returns when the sound has ended. No device or an unplayable file is silence, never an error.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString& path, bool wait) = 0;
};
