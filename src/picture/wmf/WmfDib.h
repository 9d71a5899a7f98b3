#pragma once

#include <QImage>
#include <QList>
#include <QtGlobal>
#include <optional>

// A device-independent bitmap inside a record (header, colour table, bits, packed).
struct WmfDibInfo {
    const uchar* data = nullptr; // start of the header
    qsizetype size = 0;          // bytes from data to the end of the record
    int width = 0;
    int height = 0;   // rows held, always positive
    bool topDown = false;
    int bitCount = 0;
    quint32 compression = 0;
    bool coreHeader = false;    // the old 12-byte header with 3-byte colours
    bool paletteIndices = false; // colour table of 16-bit palette indices
    int colorCount = 0;         // colour table entries we use
    qsizetype colorsOffset = 0;
    qsizetype bitsOffset = 0;
    quint32 masks[3] = {0, 0, 0}; // red, green, blue for 16 and 32 bits
};

namespace WmfDib {
// Decoded bitmaps are capped, since run-length data can claim a large picture in few bytes.
constexpr qint64 kMaxPixels = qint64(1) << 24;

// Checks a packed bitmap against the bytes present; maxRows limits the rows that must be
// there (the band of SetDIBitsToDevice), or -1 for all. Throws WmfFailure (BadBitmap,
// BitmapTooLarge) at recordOffset. Returns nothing for compressions that are not drawn.
std::optional<WmfDibInfo> check(const uchar* data, qsizetype size, quint16 colorUsage,
                                qsizetype recordOffset, qint64 maxRows = -1);

// The bitmap as an image, top row first. Pixels that run-length data leaves out stay
// transparent. Palette indices resolve through palette (black when missing).
QImage decode(const WmfDibInfo& info, const QList<QRgb>& palette);
} // namespace WmfDib
