/*
 * Builds the toolbar's pixmaps from XPM data that the includes below bring in as C arrays. Glyphs
 * and overlays are picked by index from two tables, while the two faces have functions of their
 * own. Each call parses its XPM again and returns a new pixmap, so code that draws often does
 * better to keep the result. As with any QPixmap, the QGuiApplication must exist before the first
 * call.
 */
#include "toolbar/ToolbarArt.h"

// The pictures are compiled in as the XPM sources they are: read straight from memory, without
// the resource system, its decompression or the image format plugins.
#include "../../resources/toolbar/face_raised.xpm"
#include "../../resources/toolbar/face_sunken.xpm"
#include "../../resources/toolbar/glyph_00.xpm"
#include "../../resources/toolbar/glyph_01.xpm"
#include "../../resources/toolbar/glyph_02.xpm"
#include "../../resources/toolbar/glyph_03.xpm"
#include "../../resources/toolbar/glyph_04.xpm"
#include "../../resources/toolbar/glyph_05.xpm"
#include "../../resources/toolbar/glyph_06.xpm"
#include "../../resources/toolbar/glyph_07.xpm"
#include "../../resources/toolbar/glyph_08.xpm"
#include "../../resources/toolbar/glyph_09.xpm"
#include "../../resources/toolbar/glyph_10.xpm"
#include "../../resources/toolbar/glyph_11.xpm"
#include "../../resources/toolbar/glyph_12.xpm"
#include "../../resources/toolbar/glyph_13.xpm"
#include "../../resources/toolbar/glyph_14.xpm"
#include "../../resources/toolbar/glyph_15.xpm"
#include "../../resources/toolbar/glyph_16.xpm"
#include "../../resources/toolbar/glyph_17.xpm"
#include "../../resources/toolbar/glyph_18.xpm"
#include "../../resources/toolbar/glyph_19.xpm"
#include "../../resources/toolbar/glyph_20.xpm"
#include "../../resources/toolbar/overlay_0.xpm"
#include "../../resources/toolbar/overlay_1.xpm"
#include "../../resources/toolbar/overlay_2.xpm"

namespace {
// The position in this table is the item number, so the order must follow the 0..20 numbering of
// the buttons.
const char* const* const kGlyphs[] = {glyph_00, glyph_01, glyph_02, glyph_03, glyph_04, glyph_05, glyph_06, glyph_07, glyph_08, glyph_09, glyph_10, glyph_11, glyph_12, glyph_13, glyph_14, glyph_15, glyph_16, glyph_17, glyph_18, glyph_19, glyph_20};
const char* const* const kOverlays[] = {overlay_0, overlay_1, overlay_2};
} // namespace

namespace ToolbarArt {
QPixmap raisedFace() { return QPixmap(face_raised); }
QPixmap sunkenFace() { return QPixmap(face_sunken); }
// The bound repeats the table's length and must change with it; an item such as -1 or 21 gives a
// null pixmap.
QPixmap glyph(int item) { return item >= 0 && item < 21 ? QPixmap(kGlyphs[item]) : QPixmap(); }
QPixmap overlay(int ix) { return ix >= 0 && ix < 3 ? QPixmap(kOverlays[ix]) : QPixmap(); }
} // namespace ToolbarArt
