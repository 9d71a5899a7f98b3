/*
 * Resolves sound names and passes them to the player; playing and preparing an event share one
 * test, EventSounds, so they agree on which events sound.
 */
#include "sound/SoundEvents.h"

#include "core/AppState.h"
#include "platform/SoundPlayer.h"
#include "platform/PathStyle.h"

void PlaySoundFile(SoundPlayer& player, const Folders& folders, const QString& name, bool wait)
{
    const PathStyle& style = PathStyle::native();
    // The two parts are joined as they are, so WindowsDir must end with a separator.
    player.play(style.isFullPath(name) ? name : folders.WindowsDir + name, wait);
}

static bool EventSounds(const AppState& state, int index)
{
    return state.SoundSwitch && state.soundEvents.at(index).file != u"not";
}

void PlayEventSound(SoundPlayer& player, const AppState& state, int index)
{
    if (EventSounds(state, index))
        PlaySoundFile(player, state.folders, state.soundEvents.at(index).file, false);
}

void PrepareEventSound(SoundPlayer& player, const AppState& state, int index)
{
    if (EventSounds(state, index))
        player.prepare();
}
