#pragma once

#include <QPixmap>

// The toolbar's pictures, compiled in from resources/toolbar.
namespace ToolbarArt {
QPixmap raisedFace();     // 25 x 25
QPixmap sunkenFace();     // 25 x 25
QPixmap glyph(int item);  // 20 x 20, item 0..20
QPixmap overlay(int ix);  // 20 x 20, Image4(0..2)
} // namespace ToolbarArt
