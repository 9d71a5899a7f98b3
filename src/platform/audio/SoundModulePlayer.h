#pragma once

#include "platform/SoundPlayer.h"

#include <QString>
#include <memory>
#include <thread>

// The sound player of the sound back end module (Qt Multimedia and the sound server's
// libraries), loaded with the first sound rather than with the program: most starts play no
// sound, and those libraries are a good part of what a start would load and keep. A module
// that is missing or cannot load is silence, as a missing device is.
class SoundModulePlayer : public SoundPlayer {
public:
    explicit SoundModulePlayer(QString modulePath);
    ~SoundModulePlayer() override;
    void play(const QString& path, bool wait) override;
    void awaitEnd(int maxSoundMs) override;
    // Loads the module on a thread of its own, so the first sound finds it loaded.
    void prepare() override;

    // The module beside the program's executable.
    static QString besideExecutable();

private:
    SoundPlayer* player();

    QString path_;
    std::thread loading_;
    bool tried_ = false;
    std::unique_ptr<SoundPlayer> player_;
};

// The module's one entry: a new player of the back end.
using CreateSoundPlayer = SoundPlayer* (*)();
inline constexpr char kCreateSoundPlayer[] = "pastrel_create_sound_player";
inline constexpr char16_t kSoundModuleFile[] = u"pastrel-sound.so";
