#pragma once

#include <QPixmap>

// The pictures of the tabbed sound dialog's test, compiled in from resources/sound.
namespace SoundArt {
QPixmap speaker();                // 60 x 45, stretched to its picture box
QPixmap playFace(bool active);    // 29 x 22: a black triangle, or a grey one
QPixmap stopFace(bool active);    // 29 x 22: a black square, or a grey one
} // namespace SoundArt
