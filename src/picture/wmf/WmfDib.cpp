/*
 * Turns a packed bitmap inside a record into a QImage in two steps. check walks header, colour
 * masks, colour table and pixel bits in that order, measures them against the bytes present and
 * records the offsets. decode then trusts those offsets, so it must be given an info that check
 * returned. Run-length data is the exception: its length is unknown until it is read, so decodeRle
 * tests bounds as it goes. The info borrows the record's bytes, which must outlive it.
 */
#include "picture/wmf/WmfDib.h"

#include "picture/wmf/WmfError.h"
#include "picture/wmf/WmfRecords.h"

#include <QtEndian>
#include <bit>

namespace {
// The last two are listed so that check can tell them from nonsense: they return nothing, while
// higher values throw.
enum Compression : quint32 { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3, BiJpeg = 4, BiPng = 5 };

quint16 rd16(const uchar* p) { return qFromLittleEndian<quint16>(p); }
quint32 rd32(const uchar* p) { return qFromLittleEndian<quint32>(p); }

// Rows are padded to four bytes. Ten pixels of 24 bits are 240 bits, so (240 + 31) / 32 = 8 words,
// or 32 bytes.
qint64 strideOf(qint64 width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

struct Channel {
    quint32 mask = 0;
    int shift = 0;
    int bits = 0;
};

Channel channelOf(quint32 mask)
{
    Channel c;
    c.mask = mask;
    // A zero mask keeps bits at 0, which channelValue reads as a channel of value 0. For 0x03E0
    // the shift is 5 and the width 32 - 5 - 22 = 5 bits.
    if (mask == 0)
        return c;
    c.shift = std::countr_zero(mask);
    c.bits = 32 - c.shift - std::countl_zero(mask);
    return c;
}

int channelValue(const Channel& c, quint32 px)
{
    if (c.bits == 0)
        return 0;
    const quint32 v = (px & c.mask) >> c.shift;
    // Wide channels keep their top eight bits. Narrow ones are stretched so that full stays full:
    // with five bits 31 gives 255 and 16 gives 131.
    if (c.bits >= 8)
        return int(v >> (c.bits - 8));
    return int(v * 255u / ((1u << c.bits) - 1u));
}

QList<QRgb> colorTable(const WmfDibInfo& info, const QList<QRgb>& palette)
{
    QList<QRgb> table(info.colorCount, qRgb(0, 0, 0));
    const uchar* p = info.data + info.colorsOffset;
    for (int i = 0; i < info.colorCount; ++i) {
        // This order of tests matches entrySize in check: palette indices take two bytes even
        // under the old header. Colours are stored blue first.
        if (info.paletteIndices) {
            const quint16 index = rd16(p + i * 2);
            table[i] = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
        } else if (info.coreHeader) {
            const uchar* e = p + i * 3;
            table[i] = qRgb(e[2], e[1], e[0]);
        } else {
            const uchar* e = p + i * 4;
            table[i] = qRgb(e[2], e[1], e[0]);
        }
    }
    return table;
}

QRgb lookup(const QList<QRgb>& table, int index)
{
    // A short table is legal, so an 8-bit pixel of 5 with a table of two colours comes out black.
    return index < table.size() ? table[index] : qRgb(0, 0, 0);
}

void decodeRle(const WmfDibInfo& info, const QList<QRgb>& table, QImage& image)
{
    const uchar* d = info.data + info.bitsOffset;
    const qsizetype n = info.size - info.bitsOffset;
    const bool four = info.compression == BiRle4;
    qint64 x = 0, y = 0; // y counts rows from the bottom
    auto put = [&](int index) {
        // Pixels outside the picture are dropped but still advance x, so a run that is too long
        // does not wrap into the next row.
        if (x >= 0 && x < info.width && y >= 0 && y < info.height)
            reinterpret_cast<QRgb*>(image.scanLine(int(info.height - 1 - y)))[x] = lookup(table, index);
        ++x;
    };
    qsizetype i = 0;
    while (i + 1 < n && y < info.height) {
        const uchar count = d[i];
        const uchar value = d[i + 1];
        i += 2;
        if (count > 0) {
            // In 4-bit data one byte holds two alternating pixels, high half first: count 5 with
            // 0x1F gives 1, 15, 1, 15, 1.
            for (int k = 0; k < count; ++k)
                put(four ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (i + 1 >= n)
                break;
            x += d[i];
            y += d[i + 1];
            i += 2;
        } else { // absolute run
            // Absolute runs are padded to an even length. Five 4-bit pixels take 3 bytes and one
            // of padding.
            const qsizetype bytes = four ? (value + 1) / 2 : value;
            if (i + bytes > n)
                break;
            for (int k = 0; k < value; ++k)
                put(four ? ((k & 1) ? (d[i + k / 2] & 0x0F) : (d[i + k / 2] >> 4)) : d[i + k]);
            i += bytes + (bytes & 1);
        }
    }
}
} // namespace

std::optional<WmfDibInfo> WmfDib::check(const uchar* data, qsizetype size, quint16 colorUsage,
                                        qsizetype recordOffset, qint64 maxRows)
{
    // This throws, so the code after a bad() call can rely on the condition just tested.
    auto bad = [&](WmfError e = WmfError::BadBitmap) -> void { throw WmfFailure{e, recordOffset}; };
    WmfDibInfo info;
    info.data = data;
    info.size = size;
    if (size < 4)
        bad();
    const quint32 headerSize = rd32(data);
    qint64 width = 0, height = 0;
    int planes = 0;
    quint32 colorsUsed = 0;
    if (headerSize == 12) {
        if (size < 12)
            bad();
        info.coreHeader = true;
        width = rd16(data + 4);
        height = rd16(data + 6);
        planes = rd16(data + 8);
        info.bitCount = rd16(data + 10);
    } else if (headerSize >= 40) {
        if (qint64(headerSize) > size)
            bad();
        width = qint32(rd32(data + 4));
        height = qint32(rd32(data + 8));
        planes = rd16(data + 12);
        info.bitCount = rd16(data + 14);
        info.compression = rd32(data + 16);
        colorsUsed = rd32(data + 32);
    } else {
        bad();
    }
    if (planes != 1)
        bad();
    // Tested before the bit count, which such a bitmap may leave at 0.
    if (info.compression == BiJpeg || info.compression == BiPng)
        return std::nullopt;
    switch (info.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        break;
    default:
        bad();
    }
    const bool rle = info.compression == BiRle8 || info.compression == BiRle4;
    if ((info.compression == BiRle8 && info.bitCount != 8) || (info.compression == BiRle4 && info.bitCount != 4)
        || (info.compression == BiBitfields && info.bitCount != 16 && info.bitCount != 32)
        || info.compression > BiBitfields)
        bad();
    // A negative height means top row first. It is negated in 64 bits, so the smallest 32-bit
    // value does not overflow.
    if (height < 0) {
        if (rle || info.coreHeader)
            bad();
        info.topDown = true;
        height = -height;
    }
    if (width <= 0 || height <= 0)
        bad();
    if (width * height > kMaxPixels)
        bad(WmfError::BitmapTooLarge);
    info.width = int(width);
    info.height = int(height);

    qint64 at = headerSize;
    if (info.compression == BiBitfields) {
        // Headers of 52 bytes or more hold the masks themselves, at byte 40. With a shorter one
        // they follow the header and push the colour table on by 12 bytes.
        const qint64 maskAt = headerSize >= 52 ? 40 : at;
        if (maskAt + 12 > size)
            bad();
        for (int c = 0; c < 3; ++c)
            info.masks[c] = rd32(data + maskAt + c * 4);
        if (headerSize < 52)
            at += 12;
    } else if (info.bitCount == 16) {
        info.masks[0] = 0x7C00; info.masks[1] = 0x03E0; info.masks[2] = 0x001F;
    } else if (info.bitCount == 32) {
        info.masks[0] = 0xFF0000; info.masks[1] = 0x00FF00; info.masks[2] = 0x0000FF;
    }

    info.paletteIndices = colorUsage == Wmf::DibPalColors;
    const qint64 entrySize = info.paletteIndices ? 2 : (info.coreHeader ? 3 : 4);
    qint64 entries = colorsUsed;
    if (entries == 0 && info.bitCount <= 8)
        entries = qint64(1) << info.bitCount;
    // The size test and the offset of the bits use the stated number of entries, though no more
    // are kept than the pixels can address. An 8-bit bitmap stating 300 colours keeps 256 and
    // skips all 300.
    if (entries * entrySize > size - at)
        bad();
    info.colorsOffset = at;
    info.colorCount = int(info.bitCount <= 8 ? qMin<qint64>(entries, qint64(1) << info.bitCount) : 0);
    at += entries * entrySize;
    info.bitsOffset = at;

    if (!rle) {
        // With a band of 10 rows from a bitmap 100 high, ten rows must be present and info.height
        // becomes 10. A band of no rows returns nothing below.
        const qint64 rows = maxRows >= 0 ? qMin<qint64>(maxRows, height) : height;
        if (strideOf(width, info.bitCount) * rows > size - at)
            bad();
        info.height = int(rows);
    }
    if (info.height == 0)
        return std::nullopt;
    return info;
}

QImage WmfDib::decode(const WmfDibInfo& info, const QList<QRgb>& palette)
{
    const QList<QRgb> table = colorTable(info, palette);
    const bool rle = info.compression == BiRle8 || info.compression == BiRle4;
    // Run-length pictures need alpha for the pixels they leave out; the others are opaque.
    QImage image(info.width, info.height, rle ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return image;
    if (rle) {
        image.fill(Qt::transparent);
        decodeRle(info, table, image);
        return image;
    }
    const qint64 stride = strideOf(info.width, info.bitCount);
    const Channel r = channelOf(info.masks[0]), g = channelOf(info.masks[1]), b = channelOf(info.masks[2]);
    for (int row = 0; row < info.height; ++row) {
        const uchar* s = info.data + info.bitsOffset + stride * row;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(info.topDown ? row : info.height - 1 - row));
        for (int x = 0; x < info.width; ++x) {
            switch (info.bitCount) {
            case 1:
                // The leftmost pixel is the high bit: x = 10 reads byte 1, shifted right by 5.
                out[x] = lookup(table, (s[x >> 3] >> (7 - (x & 7))) & 1);
                break;
            case 4:
                out[x] = lookup(table, (x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4));
                break;
            case 8:
                out[x] = lookup(table, s[x]);
                break;
            case 16: {
                const quint32 px = rd16(s + x * 2);
                out[x] = qRgb(channelValue(r, px), channelValue(g, px), channelValue(b, px));
                break;
            }
            case 24:
                out[x] = qRgb(s[x * 3 + 2], s[x * 3 + 1], s[x * 3]);
                break;
            case 32: {
                const quint32 px = rd32(s + x * 4);
                out[x] = qRgb(channelValue(r, px), channelValue(g, px), channelValue(b, px));
                break;
            }
            }
        }
    }
    return image;
}
