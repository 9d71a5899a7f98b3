#pragma once

#include "core/SoundEventTable.h"

#include <QString>

struct AppState;
struct Folders;
class SoundPlayer;

// Hands one sound file to the player. A relative name is taken from the Windows folder.
void PlaySoundFile(SoundPlayer& player, const Folders& folders, const QString& name, bool wait);
// The sound of event index, when the sound switch is on and its file is not "not".
void PlayEventSound(SoundPlayer& player, const AppState& state, int index);
// Lets the player get ready when the event will sound (its file set, sounds on).
void PrepareEventSound(SoundPlayer& player, const AppState& state, int index);
