#pragma once

#include <QString>
#include <array>

struct SoundEvent {
    QString displayName;
    QString file; // "not" for no sound
    QString key;  // key in section Sounds
};

enum SoundEventIndex : int { kProgStart = 0, kProgEnd = 1, kPrintStop = 2, kPrintEnd = 3 };

using SoundEventTable = std::array<SoundEvent, 4>;

// The four events with their names, default files and keys.
SoundEventTable DefaultSoundEvents();
