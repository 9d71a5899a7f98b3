// The direct reader of plain BMP rows against Qt's image reader: for every file it takes, the
// same image (format, size, resolution, every pixel); every other file it leaves to Qt's reader,
// and what the header checks refuse stays refused.
#include "memory/MemoryFiles.h"

#include "platform/PlatformError.h"

#include <QColorSpace>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {
// Appends the low byte first whatever the host's byte order, as BMP fields require: 0x1234 goes
// out as 34 12. bmpBytes builds every numeric field through this and put32.
void put16(QByteArray& d, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    d.append(b, 2);
}
void put32(QByteArray& d, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    d.append(b, 4);
}

constexpr quint32 kRgb = 0, kRle8 = 1, kBitFields = 3, kAlphaBitFields = 6;
constexpr quint32 kSRgb = 0x73524742;     // 'sRGB'
constexpr quint32 kEmbedded = 0x4D424544; // 'MBED'

// A BMP as other programs write them, field by field.
struct Bmp {
    quint32 header = 40; // 12 (core), 40, 64 (OS/2), 108 (V4), 124 (V5)
    quint16 bpp = 24;
    quint32 compression = kRgb;
    qint32 width = 5;
    qint32 height = 3; // negative: rows top-down
    quint16 planes = 1;
    // Red, green, blue, alpha, in the order the header stores them. A V4 or V5 header gets all
    // four whatever the compression, so plain rows can carry masks too; after a shorter header the
    // first three appear only with masksAfterHeader.
    std::array<quint32, 4> masks{0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0};
    bool masksAfterHeader = false; // the three masks of bit fields after a Windows 3 header
    int colours = 0;               // entries of a colour table
    int gap = 0;                   // bytes between the tables and the rows
    qint32 dpm = 3780;
    quint32 csType = kSRgb;
    // Changes only the number in the file header; the rows themselves stay where they are.
    qint32 offBitsShift = 0; // moves the stated start of the rows
    // Leaves rows out of the pixel data while the header still states the full height. Has no
    // effect when `rows` is given.
    int rowsMissing = 0;
    QByteArray rows; // instead of made-up rows: run-length data
};

// Builds the info header, masks, colour table and gap first, then the rows, and puts the 14-byte
// file header in front last, because its size and row offset depend on the length of the rest. The
// defaults give 14 + 40 + 3 rows of 16 bytes = 102 bytes. Values are written as given, even
// contradictory ones, so that the tests can make broken files.
QByteArray bmpBytes(const Bmp& b)
{
    QByteArray info;
    put32(info, b.header);
    // The core header is just these 12 bytes: its own size, then four 16-bit fields. It has no
    // compression, resolution or colour count, so those members are ignored.
    if (b.header == 12) {
        put16(info, quint16(b.width));
        put16(info, quint16(b.height));
        put16(info, b.planes);
        put16(info, b.bpp);
    } else {
        put32(info, quint32(b.width));
        // The cast keeps the bit pattern, so a top-down height of -3 is stored as 0xFFFFFFFD and
        // reads back as -3.
        put32(info, quint32(b.height));
        put16(info, b.planes);
        put16(info, b.bpp);
        put32(info, b.compression);
        put32(info, 0); // image size
        put32(info, quint32(b.dpm));
        put32(info, quint32(b.dpm));
        put32(info, quint32(b.colours));
        put32(info, 0);
        // The first 40 bytes are common to the longer headers. Four masks, the colour space type
        // and 48 zero bytes bring V4 to 108; the four fields below bring V5 to 124.
        if (b.header >= 108) {
            for (quint32 m : b.masks)
                put32(info, m);
            put32(info, b.csType);
            for (int i = 0; i < 12; ++i)
                put32(info, 0);
            if (b.header == 124) {
                put32(info, 4);                                         // intent
                // The offset counts from the start of the info header, so the stated 16-byte
                // profile begins right behind it. No profile is written there: without masks,
                // colours or a gap, those bytes are the first of the rows.
                put32(info, b.csType == kEmbedded ? b.header : 0);       // profile offset
                put32(info, b.csType == kEmbedded ? 16 : 0);             // profile size
                put32(info, 0);
            }
        }
        // Fills the OS/2 header from 40 to 64 bytes; the other sizes are already complete here and
        // the loop does nothing.
        while (quint32(info.size()) < b.header)
            info.append('\0');
    }
    if (b.masksAfterHeader)
        for (int i = 0; i < 3; ++i)
            put32(info, b.masks[i]);
    for (int i = 0; i < b.colours; ++i)
        put32(info, quint32(0x00102030 * (i + 1)));
    info.append(QByteArray(b.gap, '\x5A'));

    // Widened before the sign is changed, so that even the lowest 32-bit height has a positive row
    // count.
    const qint64 rows = b.height < 0 ? -qint64(b.height) : b.height;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes with one of padding. A width of 0 or -5 gives a stride of 0 or -8,
    // and the loop below then adds no pixels.
    const qint64 stride = (qint64(b.width) * b.bpp + 31) / 32 * 4;
    QByteArray pixels = b.rows;
    // Every byte varies, the padding and the fourth byte of 32-bit pixels too.
    for (qint64 i = 0; b.rows.isEmpty() && i < stride * (rows - b.rowsMissing); ++i)
        pixels.append(char((i * 131 + (i >> 7) * 29 + 17) & 0xFF));

    QByteArray d("BM");
    // Without a shift this is where the rows begin: 54 for a bare 40-byte header, 68 with two
    // colours and a gap of 6.
    const quint32 offBits = quint32(14 + info.size() + b.offBitsShift);
    put32(d, quint32(14 + info.size() + pixels.size()));
    put32(d, 0);
    put32(d, offBits);
    return d + info + pixels;
}

// A file Qt cannot read comes back as a null image, which the tests check with isNull().
QImage qtReads(const QByteArray& bytes)
{
    QImage image;
    image.loadFromData(bytes, "BMP");
    return image;
}

::testing::AssertionResult sameImage(const QImage& got, const QImage& want)
{
    // Format and size come first because the row comparison relies on them: the same depth gives
    // the same row length, and the same height keeps constScanLine in range for both images.
    if (got.format() != want.format())
        return ::testing::AssertionFailure() << "format " << got.format() << " for " << want.format();
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "size " << got.width() << "x" << got.height();
    if (got.dotsPerMeterX() != want.dotsPerMeterX() || got.dotsPerMeterY() != want.dotsPerMeterY())
        return ::testing::AssertionFailure() << "resolution " << got.dotsPerMeterX() << " for " << want.dotsPerMeterX();
    if (got.colorSpace() != want.colorSpace())
        return ::testing::AssertionFailure() << "colour space";
    if (got.colorTable() != want.colorTable())
        return ::testing::AssertionFailure() << "colour table";
    // Counts just the bytes that hold pixels, leaving out the padding QImage may add to a scan
    // line. With 32-bit pixels the fourth byte is compared too, so a difference in an unused or
    // alpha byte also fails.
    const size_t rowBytes = (size_t(got.width()) * got.depth() + 7) / 8;
    for (int y = 0; y < got.height(); ++y)
        if (std::memcmp(got.constScanLine(y), want.constScanLine(y), rowBytes) != 0)
            return ::testing::AssertionFailure() << "row " << y << " differs";
    return ::testing::AssertionSuccess();
}

// Takes the description by value, so a shared base such as v5alpha stays unchanged from case to
// case. The lambda must take its argument by reference, or its changes are lost.
Bmp with(Bmp b, auto change)
{
    change(b);
    return b;
}
// The BMP the program writes for a picture with alpha: V5 header, 32-bit bit fields.
Bmp v5WithAlpha()
{
    return with(Bmp{}, [](Bmp& b) {
        b.header = 124;
        b.bpp = 32;
        b.compression = kBitFields;
        b.masks[3] = 0xFF000000u;
    });
}
} // namespace

TEST(PlainBmp, GivesWhatTheImageReaderGives)
{
    const Bmp v5alpha = v5WithAlpha();
    const struct {
        const char* what;
        Bmp bmp;
    } cases[] = {
        {"24-bit, 1 wide (3 bytes of padding)", with(Bmp{}, [](Bmp& b) { b.width = 1; })},
        {"24-bit, 2 wide", with(Bmp{}, [](Bmp& b) { b.width = 2; })},
        {"24-bit, 3 wide", with(Bmp{}, [](Bmp& b) { b.width = 3; })},
        {"24-bit, 4 wide (no padding)", with(Bmp{}, [](Bmp& b) { b.width = 4; })},
        {"24-bit, 7 wide", with(Bmp{}, [](Bmp& b) { b.width = 7; })},
        {"24-bit, 1 x 1", with(Bmp{}, [](Bmp& b) { b.width = 1; b.height = 1; })},
        {"24-bit, top-down", with(Bmp{}, [](Bmp& b) { b.width = 9; b.height = -4; })},
        {"24-bit, V4 header", with(Bmp{}, [](Bmp& b) { b.header = 108; })},
        {"24-bit, V5 header with an alpha mask it has no room for", with(Bmp{}, [](Bmp& b) { b.header = 124; b.masks[3] = 0xFF000000u; })},
        {"24-bit, a colour table and a gap before the rows", with(Bmp{}, [](Bmp& b) { b.colours = 2; b.gap = 6; })},
        {"24-bit, no resolution", with(Bmp{}, [](Bmp& b) { b.dpm = 0; })},
        {"32-bit plain rows, the fourth byte unused", with(Bmp{}, [](Bmp& b) { b.bpp = 32; })},
        {"32-bit plain rows, top-down", with(Bmp{}, [](Bmp& b) { b.bpp = 32; b.height = -3; })},
        {"32-bit bit fields after a Windows 3 header",
         with(Bmp{}, [](Bmp& b) { b.bpp = 32; b.compression = kBitFields; b.masksAfterHeader = true; })},
        {"32-bit V5 bit fields with alpha (what we write)", v5alpha},
        {"32-bit V5 bit fields with alpha, top-down, 3 wide", with(v5alpha, [](Bmp& b) { b.height = -2; b.width = 3; })},
        {"32-bit V4 bit fields with alpha", with(v5alpha, [](Bmp& b) { b.header = 108; })},
        {"32-bit V5 bit fields without alpha", with(v5alpha, [](Bmp& b) { b.masks[3] = 0; })},
        {"32-bit V5 plain rows with the usual alpha mask", with(v5alpha, [](Bmp& b) { b.compression = kRgb; })},
        {"32-bit V5 plain rows with another alpha mask", with(v5alpha, [](Bmp& b) { b.compression = kRgb; b.masks[3] = 0x0F000000u; })},
        {"32-bit V5 naming an embedded colour profile", with(v5alpha, [](Bmp& b) { b.csType = kEmbedded; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = bmpBytes(c.bmp);
        const QImage want = qtReads(bytes);
        // Qt's result is the yardstick, so a null image here would leave nothing to compare with.
        // ASSERT ends the whole test, and the cases after it do not run.
        ASSERT_FALSE(want.isNull()) << "the fixture itself is unreadable";
        const std::optional<QImage> got = PlainBmpImage(bytes);
        // Must stay an ASSERT: the next line dereferences the optional.
        ASSERT_TRUE(got.has_value()) << "handed over";
        EXPECT_TRUE(sameImage(*got, want));
        // Checks the full load as well, so the direct reader and the path that callers use must
        // both agree with Qt.
        EXPECT_TRUE(sameImage(BitmapFromFileBytes(bytes).image(), want));
    }
}

TEST(PlainBmp, LeavesEveryOtherBmpToTheImageReader)
{
    const Bmp v5alpha = v5WithAlpha();
    const struct {
        const char* what;
        Bmp bmp;
        bool refused; // by the header checks before any reader sees it
    } cases[] = {
        {"16-bit", with(Bmp{}, [](Bmp& b) { b.bpp = 16; }), false},
        {"16-bit bit fields", with(Bmp{}, [](Bmp& b) {
             // These masks give 5 bits of red, 6 of green and 5 of blue; they are still written as
             // three 32-bit values after the header.
             b.bpp = 16;
             b.compression = kBitFields;
             b.masks = {0xF800, 0x07E0, 0x001F, 0};
             b.masksAfterHeader = true;
         }), false},
        {"8-bit with a palette", with(Bmp{}, [](Bmp& b) { b.bpp = 8; b.colours = 256; }), false},
        {"4-bit with a palette", with(Bmp{}, [](Bmp& b) { b.bpp = 4; b.colours = 16; }), false},
        {"1-bit", with(Bmp{}, [](Bmp& b) { b.bpp = 1; b.colours = 2; }), false},
        {"8-bit run-length", with(Bmp{}, [](Bmp& b) {
             // The data for 5 x 3 is 05 00 00 00, 05 07 00 00, 05 0E 00 00, then 00 01: a run
             // length and colour, an end of line for each row, and the end mark. Because `rows` is
             // not empty, bmpBytes makes up no pixels.
             b.bpp = 8;
             b.colours = 256;
             b.compression = kRle8;
             // Each row one run of its own colour, then the end of the bitmap.
             for (int y = 0; y < b.height; ++y)
                 b.rows.append(char(b.width)).append(char(y * 7)).append('\0').append('\0');
             b.rows.append('\0').append('\1');
         }), false},
        {"32-bit bit fields, red and blue swapped", with(Bmp{}, [](Bmp& b) {
             b.bpp = 32;
             b.compression = kBitFields;
             b.masks = {0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0};
             b.masksAfterHeader = true;
         }), false},
        {"32-bit V5 bit fields, alpha in the low byte",
         with(v5alpha, [](Bmp& b) { b.masks = {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu}; }), false},
        {"32-bit V5 bit fields, a narrow alpha mask", with(v5alpha, [](Bmp& b) { b.masks[3] = 0x80000000u; }), false},
        {"32-bit alpha bit fields", with(v5alpha, [](Bmp& b) { b.compression = kAlphaBitFields; }), false},
        {"core header", with(Bmp{}, [](Bmp& b) { b.header = 12; }), false},
        {"OS/2 header", with(Bmp{}, [](Bmp& b) { b.header = 64; }), false},
        {"two planes", with(Bmp{}, [](Bmp& b) { b.planes = 2; }), false},
        {"rows stated inside the masks", with(Bmp{}, [](Bmp& b) {
             // The masks lie at 54 to 65 and the rows begin at 66; the shift states 54. The file
             // is still long enough for all its rows from there, so a length check alone does not
             // catch it.
             b.bpp = 32;
             b.compression = kBitFields;
             b.masksAfterHeader = true;
             b.offBitsShift = -12;
         }), false},
        {"rows stated past the end", with(Bmp{}, [](Bmp& b) { b.offBitsShift = 1000; }), true},
        {"a row missing", with(Bmp{}, [](Bmp& b) { b.rowsMissing = 1; }), true},
        {"a row missing, top-down", with(v5alpha, [](Bmp& b) { b.height = -3; b.rowsMissing = 1; }), true},
        {"no width", with(Bmp{}, [](Bmp& b) { b.width = 0; }), true},
        {"negative width", with(Bmp{}, [](Bmp& b) { b.width = -5; }), true},
        {"no height", with(Bmp{}, [](Bmp& b) { b.height = 0; }), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = bmpBytes(c.bmp);
        // Holds for refused files too: the direct reader must return nothing for them rather than
        // an image.
        EXPECT_FALSE(PlainBmpImage(bytes).has_value());
        // The whole load is what it was: the checks, then Qt's reader.
        const QImage want = qtReads(bytes);
        // Either outcome can be right. A file that loads must not be marked refused and must match
        // Qt's image; a PlatformError is accepted if the case is marked refused or Qt cannot read
        // the file either. Any other exception fails the test.
        try {
            const Picture got = BitmapFromFileBytes(bytes);
            EXPECT_FALSE(c.refused) << "loaded";
            EXPECT_FALSE(want.isNull()) << "loaded what the image reader refuses";
            EXPECT_TRUE(sameImage(got.image(), want));
        } catch (const PlatformError&) {
            EXPECT_TRUE(c.refused || want.isNull()) << "refused what the image reader reads";
        }
    }
    EXPECT_FALSE(PlainBmpImage(QByteArray()).has_value());
    // 40 bytes hold the file header and 26 bytes of the info header, so the input ends in the
    // middle of the fields.
    EXPECT_FALSE(PlainBmpImage(bmpBytes(Bmp{}).left(40)).has_value());
}
