// The sound back end as a module of its own (pastrel-sound.so), loaded by SoundModulePlayer.
#include "platform/audio/QtSoundPlayer.h"
#include "platform/audio/SoundModulePlayer.h"

extern "C" Q_DECL_EXPORT SoundPlayer* pastrel_create_sound_player()
{
    return new QtSoundPlayer;
}
