// Reading: the two headers, the checks on every record, and the bytes kept for saving.
#include "WmfBuilder.h"
#include "WmfTestSupport.h"

#include "picture/wmf/WmfError.h"
#include "picture/wmf/WmfReader.h"

#include <QPainter>
#include <optional>

namespace {

// Loads whole metafiles, read from fixtures or put together in memory with WmfBuilder, and checks
// what WmfPicture makes of them. A table of damaged and odd files drives one parameterised test:
// an entry either names the error that must stop the load, or expects a picture that also survives
// being drawn. The other tests check what a loaded picture reports (box, units per inch, natural
// size) and the bytes it would save. Bare files, which carry no box of their own, must get one
// from their records and a generated header in front of them. No test depends on another.
struct BadCase {
    // Path below bad/. It must be unique in the table and end in a four-character extension,
    // because the test's name is cut from it.
    const char* file;
    std::optional<WmfError> error; // none: the file loads (the record is refused or clamped)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.file; }

class BadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInput, FailsWithItsMessageOrLoadsAndDraws)
{
    const BadCase& c = GetParam();
    const QByteArray bytes = fixtureBytes(QStringLiteral("bad/") + QLatin1String(c.file));
    // Empty input fails to load too, so without this stop an empty fixture could pass for an
    // expected failure.
    ASSERT_FALSE(bytes.isEmpty());
    QString error;
    const WmfPicture p = WmfPicture::fromBytes(bytes, &error);
    if (c.error) {
        EXPECT_TRUE(p.isNull());
        // fromBytes reports its error only as text, so the expected code is turned into text for
        // the comparison. Two codes sharing one message could not be told apart here.
        EXPECT_EQ(error, wmfErrorText(*c.error));
        return;
    }
    ASSERT_FALSE(p.isNull()) << error.toStdString();
    // What loads must draw, at the natural size and stretched.
    QImage img = p.toImage(96);
    EXPECT_FALSE(img.isNull());
    // The size is fixed whatever the picture's own proportions are, so the two axes usually scale
    // differently. Nothing is checked afterwards: getting through render is the test.
    QImage small(128, 96, QImage::Format_RGB32);
    small.fill(Qt::white);
    QPainter painter(&small);
    p.render(painter, QRectF(0, 0, 128, 96));
}

// Names beginning with ok_ are the entries that must load; the others each give the error
// expected. A new entry needs a fixture of the same name under bad/.
const BadCase kBadCases[] = {
    // headers
    {"truncated_placeable.wmf", WmfError::HeaderTruncated},
    {"truncated_bare.wmf", WmfError::HeaderTruncated},
    {"not_a_metafile.wmf", WmfError::NotMetafile},
    {"bad_meta_type.wmf", WmfError::BadHeader},
    {"bad_header_size.wmf", WmfError::BadHeader},
    {"empty_bounding_box.wmf", WmfError::BadBoundingBox},
    {"zero_units_per_inch.wmf", WmfError::BadBoundingBox},
    {"ok_wrong_checksum.wmf", std::nullopt},
    {"ok_lying_size_fields.wmf", std::nullopt},
    {"bare_without_extent.wmf", WmfError::NoExtent},
    {"ok_bare_drawn_bounds.wmf", std::nullopt},
    // record sizes
    {"record_size_zero.wmf", WmfError::RecordTooShort},
    {"record_size_two.wmf", WmfError::RecordTooShort},
    {"record_beyond_end.wmf", WmfError::RecordBeyondEnd},
    {"record_huge_size.wmf", WmfError::RecordBeyondEnd},
    {"record_past_last_word.wmf", WmfError::RecordBeyondEnd},
    {"record_missing_fields.wmf", WmfError::RecordTruncated},
    {"ok_trailing_bytes.wmf", std::nullopt},
    {"ok_no_eof_record.wmf", std::nullopt},
    // no record at all is a cut file, not an empty picture; an empty one keeps its end record
    {"no_records.wmf", WmfError::RecordBeyondEnd},
    {"no_records_cut_end_record.wmf", WmfError::RecordBeyondEnd},
    {"no_records_declared_empty.wmf", WmfError::RecordBeyondEnd},
    {"ok_only_eof_record.wmf", std::nullopt},
    // counts
    {"polygon_count_beyond.wmf", WmfError::RecordTruncated},
    {"polyline_count_beyond.wmf", WmfError::RecordTruncated},
    {"polypolygon_polys_beyond.wmf", WmfError::RecordTruncated},
    {"polypolygon_points_overflow.wmf", WmfError::RecordTruncated},
    // text lengths are clamped
    {"ok_textout_length_beyond.wmf", std::nullopt},
    {"ok_exttextout_length_beyond.wmf", std::nullopt},
    {"ok_exttextout_partial_dx.wmf", std::nullopt},
    {"ok_font_without_face.wmf", std::nullopt},
    // object indices
    {"select_index_beyond.wmf", WmfError::ObjectIndex},
    {"delete_index_beyond.wmf", WmfError::ObjectIndex},
    {"region_index_beyond.wmf", WmfError::ObjectIndex},
    {"fillregion_brush_beyond.wmf", WmfError::ObjectIndex},
    {"object_table_full.wmf", WmfError::ObjectTableFull},
    {"ok_wrong_kinds.wmf", std::nullopt},
    {"ok_huge_object_table.wmf", std::nullopt},
    {"ok_huge_table_high_index.wmf", std::nullopt},
    // extents and scales
    {"ok_zero_extents.wmf", std::nullopt},
    {"ok_zero_scale.wmf", std::nullopt},
    {"ok_runaway_scale.wmf", std::nullopt},
    // bitmaps
    {"dib_header_size.wmf", WmfError::BadBitmap},
    {"dib_header_beyond.wmf", WmfError::BadBitmap},
    {"dib_width_zero.wmf", WmfError::BadBitmap},
    {"dib_height_zero.wmf", WmfError::BadBitmap},
    {"dib_width_negative.wmf", WmfError::BadBitmap},
    {"dib_bitcount_three.wmf", WmfError::BadBitmap},
    {"dib_planes_two.wmf", WmfError::BadBitmap},
    {"dib_scans_beyond.wmf", WmfError::BadBitmap},
    {"dib_colors_beyond.wmf", WmfError::BadBitmap},
    {"dib_rle_wrong_bits.wmf", WmfError::BadBitmap},
    {"dib_rle_top_down.wmf", WmfError::BadBitmap},
    {"dib_unknown_compression.wmf", WmfError::BadBitmap},
    {"dib_rle_huge.wmf", WmfError::BitmapTooLarge},
    {"dib_width_overflow.wmf", WmfError::BitmapTooLarge},
    {"dib_truncated_header.wmf", WmfError::BadBitmap},
    {"dib_bitfields_masks_beyond.wmf", WmfError::BadBitmap},
    {"dib_budget.wmf", WmfError::BitmapTooLarge},
    {"ok_dib_rle_wild.wmf", std::nullopt},
    {"ok_dib_jpeg_skipped.wmf", std::nullopt},
    {"ok_dib_palette_indices.wmf", std::nullopt},
    {"ok_setdibtodev_band.wmf", std::nullopt},
    // regions and palettes
    {"region_scans_beyond.wmf", WmfError::RecordTruncated},
    {"region_span_count_beyond.wmf", WmfError::RecordTruncated},
    {"region_too_many_rects.wmf", WmfError::RegionTooLarge},
    {"region_uses_over_budget.wmf", WmfError::RegionTooLarge},
    {"palette_entries_beyond.wmf", WmfError::RecordTruncated},
    {"palentries_beyond.wmf", WmfError::RecordTruncated},
    {"ok_resize_palette_huge.wmf", std::nullopt},
    // found by fuzzing: text under a transform squeezed a thousandfold
    {"ok_text_squeezed.wmf", std::nullopt},
    // escapes never act
    {"ok_escapes.wmf", std::nullopt},
    // saved states
    {"savedc_too_deep.wmf", WmfError::TooManySavedStates},
    {"ok_restoredc_out_of_range.wmf", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Files, BadInput, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                             std::string n = info.param.file;
                             // Test names may hold only letters, digits and underscores, so the
                             // extension with its dot goes: record_size_two.wmf becomes
                             // record_size_two.
                             n = n.substr(0, n.size() - 4);
                             return n;
                         });

// The wording is spelled out here, while the table test takes its text from wmfErrorText and would
// follow any rewording unnoticed.
TEST(WmfRead, MessagesAreShortJapaneseSentences)
{
    QString error;
    EXPECT_TRUE(WmfPicture::fromBytes(QByteArray("GIF89a not a metafile at all"), &error).isNull());
    EXPECT_EQ(error, QStringLiteral(u"メタファイルではありません。"));
    EXPECT_TRUE(WmfPicture::fromBytes(QByteArray(), &error).isNull());
    EXPECT_EQ(error, QStringLiteral(u"メタファイルではありません。"));
}

TEST(WmfRead, PlaceableHeaderGivesBoxUnitsAndNaturalSize)
{
    WmfBuilder::Options o;
    o.left = 100;
    o.top = -50;
    // The right edge is left plus width with nothing subtracted: 2980 - 100 must come back as a
    // width of 2880. The box starts away from the origin so that an ignored left or top would
    // show.
    o.right = 100 + 2880;
    o.bottom = -50 + 1440;
    o.unitsPerInch = 1440;
    const WmfPicture p = loadPicture(WmfBuilder(o).standard().build());
    EXPECT_EQ(p.boundingBox(), QRect(100, -50, 2880, 1440));
    EXPECT_EQ(p.unitsPerInch(), 1440);
    // Fifteen twips to a pixel at 96 dots per inch.
    EXPECT_EQ(p.naturalSize(96), QSizeF(192, 96));
    // 2880 units at 1440 per inch are 2 inches, so 144 pixels at 72 dpi; the height of 1 inch
    // gives 72.
    EXPECT_EQ(p.naturalSize(72), QSizeF(144, 72));
    EXPECT_EQ(p.toImage(96).size(), QSize(192, 96));
}

TEST(WmfRead, PlaceableFileIsKeptByteForByteEvenWithWrongChecksum)
{
    for (const char* name : {"inkscape/shapes.wmf", "bad/ok_wrong_checksum.wmf", "hand/text.wmf"}) {
        const QByteArray bytes = fixtureBytes(QLatin1String(name));
        // Saving must return the received header, not a rebuilt one: a corrected checksum would
        // already fail the comparison.
        EXPECT_EQ(loadPicture(bytes).bytes(), bytes) << name;
    }
}

TEST(WmfRead, BareMetafileGetsPlaceableHeaderFromItsWindow)
{
    const QByteArray bare = fixtureBytes(QStringLiteral("hand/bare.wmf"));
    const WmfPicture p = loadPicture(bare);
    EXPECT_EQ(p.boundingBox(), QRect(-500, -500, 1000, 800));
    EXPECT_EQ(p.unitsPerInch(), 1440);
    const QByteArray saved = p.bytes();
    // 22 bytes is the length of the placeable header put in front. This has to stop the test on
    // failure, since the reads below go through a raw pointer as far as byte 21.
    ASSERT_EQ(saved.size(), bare.size() + 22);
    EXPECT_EQ(saved.mid(22), bare); // the records are kept as received
    const auto* h = reinterpret_cast<const uchar*>(saved.constData());
    EXPECT_EQ(qFromLittleEndian<quint32>(h), WmfReader::kPlaceableKey);
    // The checksum is the last word, at byte 20, after the ten words it covers.
    EXPECT_EQ(qFromLittleEndian<quint16>(h + 20), WmfReader::checksum(h));
    // Saved and loaded again, it is the same picture with the same bytes.
    const WmfPicture again = loadPicture(saved);
    // The saved file now has a placeable header, so this load must keep it and not add a second
    // one; the size stays at bare.size() + 22.
    EXPECT_EQ(again.bytes(), saved);
    EXPECT_EQ(again.boundingBox(), p.boundingBox());
}

// One bare file to build and the box and units it must yield. The box is in the file's logical
// units, not pixels.
struct BareCase {
    const char* name;
    int mapMode;         // 0: never set
    bool setsWindow;
    QRect box;           // expected bounding box
    int unitsPerInch;
};

TEST(WmfRead, BareMetafileBoxFollowsMappingMode)
{
    const BareCase cases[] = {
        // The window, negative extents normalised.
        {"anisotropic window", 8, true, QRect(-200, 100, 400, 300), 1440},
        // Without a window: the bounds of what is drawn.
        {"never set", 0, false, QRect(10, 20, 90, 60), 1440},
        {"pixels", 1, false, QRect(10, 20, 90, 60), 96},
        // y up: the top is the highest point drawn.
        {"twips", 6, false, QRect(10, 80, 90, 60), 1440},
        {"low metric", 2, false, QRect(10, 80, 90, 60), 254},
        {"high english", 5, false, QRect(10, 80, 90, 60), 1000},
    };
    for (const BareCase& c : cases) {
        WmfBuilder::Options o;
        // Leaves out the placeable header, so the box and units can come only from the records.
        o.placeable = false;
        WmfBuilder b(o);
        // Mode 0 writes no record at all, which tests the reader's default and not a mode numbered
        // 0.
        if (c.mapMode)
            b.mapMode(c.mapMode);
        // Origin (200, 100) with extent (-400, 300) spans x from -200 to 200, hence the expected
        // left of -200 and width of 400. The rectangle drawn below must not affect this box.
        if (c.setsWindow)
            b.window(200, 100, -400, 300);
        // Drawn in every case. It gives bounds of 90 by 60; with y up the box's top is 80 instead
        // of 20, while the height stays positive.
        b.rectangle(10, 20, 100, 80);
        const WmfPicture p = loadPicture(b.build());
        EXPECT_EQ(p.boundingBox(), c.box) << c.name;
        EXPECT_EQ(p.unitsPerInch(), c.unitsPerInch) << c.name;
    }
}

TEST(WmfRead, BareMetafileInTwipsDrawsInsideItsBox)
{
    WmfBuilder::Options o;
    o.placeable = false;
    WmfBuilder b(o);
    // Objects are selected by slot, and slots fill in order of creation: the pen is 0 and the
    // brush 1. Pen style 5 draws nothing, so no outline widens the ink.
    b.mapMode(6).pen(5, 0, Qt::black).select(0).brush(0, Qt::red).select(1);
    b.rectangle(0, 0, 1440, -720); // one inch by half an inch, below the origin
    const QImage img = renderAt(b.build());
    // 1440 by 720 units at 1440 per inch are 96 by 48 pixels at 96 dpi.
    ASSERT_EQ(img.size(), QSize(96, 48));
    EXPECT_PIXEL(img, 5, 5, Qt::red);
    // Together with the probe near the opposite corner, this shows the fill covers the box. Were y
    // not turned over, the rectangle would fall outside it.
    EXPECT_PIXEL(img, 90, 42, Qt::red);
}

TEST(WmfWriter, PlaceableHeaderHasKeyBoxAndChecksum)
{
    // The negative left edge checks the two's complement form: -10 is FFF6, stored low byte first
    // as f6ff. Likewise 1200 is 04B0, stored as b004.
    const QByteArray h = WmfWriter::placeableHeader(-10, 20, 300, 400, 1200);
    ASSERT_EQ(h.size(), 22);
    // Key, handle 0, the box, units per inch, reserved 0.
    EXPECT_EQ(h.left(20).toHex(), QByteArray("d7cdc69a0000f6ff14002c019001b00400000000"));
    quint16 x = 0;
    for (int i = 0; i < 11; ++i)
        x ^= qFromLittleEndian<quint16>(h.constData() + 2 * i);
    EXPECT_EQ(x, 0); // XOR of the ten words and the checksum itself
}

TEST(WmfRead, HugeTableClaimCostsOnlyWhatIsCreated)
{
    // 65535 slots claimed, one used: loads, and the one brush draws.
    const WmfPicture p = loadPicture(fixtureBytes(QStringLiteral("bad/ok_huge_object_table.wmf")));
    const QImage img = p.toImage(96);
    // The probe is placed from the image's own size, so it stays at the centre whatever the
    // fixture's dimensions.
    EXPECT_PIXEL(img, img.width() / 2, img.height() / 2, QColor(9, 9, 9));
}

} // namespace
