#include "platform/audio/SoundModulePlayer.h"

#include "platform/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

SoundModulePlayer::SoundModulePlayer(QString modulePath) : path_(std::move(modulePath)) {}

// The player goes while its module is still loaded (QLibrary leaves it loaded).
SoundModulePlayer::~SoundModulePlayer()
{
    if (loading_.joinable())
        loading_.join();
}

QString SoundModulePlayer::besideExecutable()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromUtf16(kSoundModuleFile));
}

void SoundModulePlayer::prepare()
{
    if (tried_ || loading_.joinable())
        return;
    // What takes the time is the dynamic loading of the libraries; the player itself is made
    // on the window's thread, as every play call comes from there.
    loading_ = std::thread([path = path_] { QLibrary(path).load(); });
}

SoundPlayer* SoundModulePlayer::player()
{
    if (!tried_) {
        tried_ = true;
        if (loading_.joinable())
            loading_.join();
        QLibrary module(path_);
        if (module.load())
            if (const auto create = reinterpret_cast<CreateSoundPlayer>(module.resolve(kCreateSoundPlayer)))
                player_.reset(create());
        if (!player_)
            qCWarning(lcSound).noquote() << "No sounds: the sound module" << path_ << "did not load:" << module.errorString();
    }
    return player_.get();
}

void SoundModulePlayer::play(const QString& path, bool wait)
{
    if (SoundPlayer* p = player())
        p->play(path, wait);
}

void SoundModulePlayer::awaitEnd(int maxSoundMs)
{
    // Nothing was asked of a module that was never loaded.
    if (player_)
        player_->awaitEnd(maxSoundMs);
}
