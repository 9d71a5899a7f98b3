#include "sound/SoundArt.h"

#include <QString>

// The resources live in a static library; nothing would pull them in without this.
static void initSoundResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(sound);
        return true;
    }();
    (void)done;
}

namespace {
QPixmap load(const char* baseName)
{
    initSoundResources();
    return QPixmap(QStringLiteral(":/sound/") + QString::fromLatin1(baseName) + QStringLiteral(".xpm"));
}
} // namespace

namespace SoundArt {
QPixmap speaker() { return load("speaker"); }
QPixmap playFace(bool active) { return load(active ? "play_active" : "play_grey"); }
QPixmap stopFace(bool active) { return load(active ? "stop_active" : "stop_grey"); }
} // namespace SoundArt
