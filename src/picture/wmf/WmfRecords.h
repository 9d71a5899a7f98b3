/*
 * Names the numbers that the metafile code compares with fields read from a file, so each value is
 * fixed by the format and can't be renumbered. WmfRecordIterator hands out a record's function
 * word unjudged and acts only on EndOfFile; the character sets choose the code page in
 * WmfTextDecoder. Some groups are plain values, others share one word and must be separated with
 * their masks first.
 */
#pragma once

#include <QtGlobal>

// Record functions, object and drawing constants of the Windows metafile format.
namespace Wmf {

// The high byte often tells the parameter words: LineTo (0x0213) has 2 and Arc (0x0817) has 8. It
// is no length check for records that vary, such as Polygon, whose real length comes from the
// record's size field.
enum Function : quint16 {
    EndOfFile = 0x0000,
    RealizePalette = 0x0035,
    SetPalEntries = 0x0037,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetRop2 = 0x0104,
    SetRelAbs = 0x0105,
    SetPolyFillMode = 0x0106,
    SetStretchBltMode = 0x0107,
    SetTextCharExtra = 0x0108,
    RestoreDc = 0x0127,
    InvertRegion = 0x012A,
    PaintRegion = 0x012B,
    SelectClipRegion = 0x012C,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    ResizePalette = 0x0139,
    DibCreatePatternBrush = 0x0142,
    SetLayout = 0x0149,
    DeleteObject = 0x01F0,
    CreatePatternBrush = 0x01F9,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetTextJustification = 0x020A,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetViewportOrg = 0x020D,
    SetViewportExt = 0x020E,
    OffsetWindowOrg = 0x020F,
    OffsetViewportOrg = 0x0211,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    OffsetClipRgn = 0x0220,
    FillRegion = 0x0228,
    SetMapperFlags = 0x0231,
    SelectPalette = 0x0234,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    Polygon = 0x0324,
    Polyline = 0x0325,
    ScaleWindowExt = 0x0410,
    ScaleViewportExt = 0x0412,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Ellipse = 0x0418,
    FloodFill = 0x0419,
    Rectangle = 0x041B,
    SetPixel = 0x041F,
    FrameRegion = 0x0429,
    AnimatePalette = 0x0436,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    ExtFloodFill = 0x0548,
    RoundRect = 0x061C,
    PatBlt = 0x061D,
    Escape = 0x0626,
    CreateRegion = 0x06FF,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    BitBlt = 0x0922,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0A32,
    StretchBlt = 0x0B23,
    DibStretchBlt = 0x0B41,
    SetDibToDev = 0x0D33,
    StretchDib = 0x0F43,
    SaveDc = 0x001E,
    CreatePalette = 0x00F7,
    // Obsolete creates of the first metafile version: never drawn, but they take a slot.
    CreateBrush = 0x00F8,
    CreateBitmapIndirect = 0x02FD,
    CreateBitmap = 0x06FE,
};

// Counting from 1 leaves 0 free, which WmfScan::mapMode uses for "never set".
enum MapMode { MmText = 1, MmLoMetric, MmHiMetric, MmLoEnglish, MmHiEnglish, MmTwips, MmIsotropic, MmAnisotropic };

enum BkMode { Transparent = 1, Opaque = 2 };

enum PolyFillMode { Alternate = 1, Winding = 2 };

// Low four bits of a pen's style word; end cap and join sit higher in the same word. 0x1201 splits
// into PsDash (1), PsEndCapFlat (0x0200) and PsJoinBevel (0x1000). A cap or join field of zero
// means round.
enum PenStyle { PsSolid, PsDash, PsDot, PsDashDot, PsDashDotDot, PsNull, PsInsideFrame };
constexpr quint16 PsStyleMask = 0x000F;
constexpr quint16 PsEndCapMask = 0x0F00;
constexpr quint16 PsEndCapSquare = 0x0100;
constexpr quint16 PsEndCapFlat = 0x0200;
constexpr quint16 PsJoinMask = 0xF000;
constexpr quint16 PsJoinBevel = 0x1000;
constexpr quint16 PsJoinMiter = 0x2000;

enum BrushStyle { BsSolid = 0, BsNull = 1, BsHatched = 2, BsPattern = 3, BsDibPattern = 5, BsDibPatternPt = 6 };

// The value less one is a truth table indexed by pen bit * 2 + destination bit. R2CopyPen is 13,
// and 12 is binary 1100: set exactly where the pen bit is set.
enum Rop2 {
    R2Black = 1, R2NotMergePen, R2MaskNotPen, R2NotCopyPen, R2MaskPenNot, R2Not, R2XorPen,
    R2NotMaskPen, R2MaskPen, R2NotXorPen, R2Nop, R2MergeNotPen, R2CopyPen, R2MergePenNot,
    R2MergePen, R2White
};

constexpr quint16 TaUpdateCp = 0x0001;
// TaCenter contains this bit, and TaBaseline contains TaBottom, so mask and compare; a bit test
// for TaRight would also accept centred text.
constexpr quint16 TaRight = 0x0002;
constexpr quint16 TaCenter = 0x0006;
constexpr quint16 TaHorizontalMask = 0x0006;
constexpr quint16 TaBottom = 0x0008;
constexpr quint16 TaBaseline = 0x0018;
constexpr quint16 TaVerticalMask = 0x0018;

constexpr quint16 EtoOpaque = 0x0002;
constexpr quint16 EtoClipped = 0x0004;

enum Charset : quint8 {
    AnsiCharset = 0, DefaultCharset = 1, SymbolCharset = 2, MacCharset = 77, ShiftJisCharset = 128,
    HangulCharset = 129, JohabCharset = 130, Gb2312Charset = 134, ChineseBig5Charset = 136,
    GreekCharset = 161, TurkishCharset = 162, VietnameseCharset = 163, HebrewCharset = 177,
    ArabicCharset = 178, BalticCharset = 186, RussianCharset = 204, ThaiCharset = 222,
    EastEuropeCharset = 238, OemCharset = 255
};

constexpr quint16 DibRgbColors = 0;
// The colour table then holds 16-bit palette indexes instead of RGB entries, which changes its
// size in bytes.
constexpr quint16 DibPalColors = 1;

constexpr quint16 MfComment = 0x000F;

} // namespace Wmf
