#include "sound/SoundEvents.h"

#include "core/AppState.h"
#include "platform/SoundPlayer.h"
#include "platform/PathStyle.h"

void PlaySoundFile(SoundPlayer& player, const Folders& folders, const QString& name, bool wait)
{
    const PathStyle& style = PathStyle::native();
    player.play(style.isFullPath(name) ? name : folders.WindowsDir + name, wait);
}

void PlayEventSound(SoundPlayer& player, const AppState& state, int index)
{
    const QString& file = state.soundEvents.at(index).file;
    if (state.SoundSwitch && file != u"not")
        PlaySoundFile(player, state.folders, file, false);
}
