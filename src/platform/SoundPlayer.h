#pragma once

#include <QString>

// Plays one sound file. A new request cuts off the one still sounding; without wait the call
// returns at once, with wait it returns when the sound has ended (within a bound) and takes no
// user input meanwhile. No device or an unplayable file is silence, never an error.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString& path, bool wait) = 0;
    // Returns once the last request has played to its end, waiting for at most maxSoundMs of
    // its sound, and not at all beyond a short allowance for one that does not begin to sound
    // (no device, a server that does not answer): for the end of the process, which would
    // otherwise cut the end sound off. Safe from any thread. A player that hands requests
    // over at once has nothing to wait for.
    virtual void awaitEnd(int maxSoundMs) { (void)maxSoundMs; }
    // A sound will be asked for soon: get ready for it without holding the caller. A player
    // that is always ready has nothing to do.
    virtual void prepare() {}
};
