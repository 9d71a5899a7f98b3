// Drawing: mapping, the object table, pens, brushes, figures, text, clipping, raster
// operations and bitmaps, probed at known pixels.
#include "WmfBuilder.h"
#include "WmfTestSupport.h"

#include "picture/wmf/WmfText.h"

#include <QPainter>

namespace {

// Pictures of hand/ are 2400 x 1800 units at 1200 per inch: 192 x 144 pixels at 96 dpi,
// 0.08 pixels to a unit.
QImage hand(const char* name) { return renderAt(fixtureBytes(QStringLiteral("hand/") + QLatin1String(name))); }

// A builder whose box is w x h pixels at 96 dpi, fifteen units to a pixel, white background.
WmfBuilder pixels(int w = 96, int h = 96)
{
    WmfBuilder::Options o;
    o.right = qint16(w * 15);
    o.bottom = qint16(h * 15);
    WmfBuilder b(o);
    b.standard().background();
    return b;
}
constexpr int U = 15; // units to a pixel in those pictures

TEST(WmfObjects, CreatesTakeTheLowestFreeSlotAlsoForObjectsNotDrawn)
{
    // A region takes freed slot 2, so the blue brush is 4; green then reuses slot 3.
    const QImage img = hand("objects.wmf");
    EXPECT_PIXEL(img, 48, 48, Qt::blue);
    EXPECT_PIXEL(img, 144, 48, QColor(0, 160, 0));
}

TEST(WmfObjects, WrongKindsAndEmptySlotsAreRefused)
{
    const QImage img = renderAt(fixtureBytes(QStringLiteral("bad/ok_wrong_kinds.wmf")));
    EXPECT_PIXEL(img, img.width() / 2, img.height() / 2, Qt::red);
}

TEST(WmfObjects, SelectedObjectOutlivesItsDeletion)
{
    WmfBuilder b = pixels();
    b.brush(0, Qt::red).select(0).remove(0).rectangle(0, 0, 48 * U, 48 * U);
    const QImage img = renderAt(b.build());
    EXPECT_PIXEL(img, 20, 20, Qt::red);
}

TEST(WmfMapping, WindowViewportSaveAndIsotropic)
{
    const QImage img = hand("mapping.wmf");
    EXPECT_PIXEL(img, 30, 120, Qt::red);            // y up: the low rectangle is at the bottom
    EXPECT_PIXEL(img, 70, 25, Qt::blue);            // moved 40 pixels by the viewport origin
    EXPECT_PIXEL(img, 20, 25, Qt::white);
    EXPECT_PIXEL(img, 140, 25, QColor(0, 160, 0));  // restored: not moved
    EXPECT_PIXEL(img, 175, 125, QColor(128, 128, 128)); // isotropic square, 40 pixels a side
    EXPECT_PIXEL(img, 185, 100, Qt::white);
    EXPECT_PIXEL(img, 150, 135, Qt::white);
}

TEST(WmfMapping, FixedModesHaveTheirUnitsPerInch)
{
    const struct {
        int mode;
        int unitsPerInch;
        bool yUp;
    } modes[] = {{1, 96, false}, {2, 254, true}, {3, 2540, true}, {4, 100, true}, {5, 1000, true}, {6, 1440, true}};
    for (const auto& m : modes) {
        WmfBuilder b = pixels();
        b.brush(0, Qt::red).select(0).mapMode(m.mode).rec(0x020B, {0, 0});
        const int half = m.unitsPerInch / 2;
        b.rectangle(0, 0, half, m.yUp ? -half : half); // half an inch square
        const QImage img = renderAt(b.build());
        EXPECT_PIXEL(img, 46, 46, Qt::red) << "mode " << m.mode;
        EXPECT_PIXEL(img, 50, 20, Qt::white) << "mode " << m.mode;
        EXPECT_PIXEL(img, 20, 50, Qt::white) << "mode " << m.mode;
    }
}

TEST(WmfMapping, ZeroExtentsAndScalesAreRefused)
{
    WmfBuilder b = pixels();
    b.brush(0, Qt::red).select(0);
    b.rec(0x020C, {0, 0});            // SetWindowExt(0, 0)
    b.rec(0x020E, {5, 0});            // SetViewportExt(0, 5)
    b.rec(0x0410, {0, 1, 0, 1});      // ScaleWindowExt, zero denominators
    b.rec(0x0412, {0, 2, 0, 2});      // ScaleViewportExt, zero denominators
    b.rec(0x0410, {1, 0, 1, 0});      // ScaleWindowExt to a zero extent
    b.rectangle(0, 0, 48 * U, 48 * U);
    const QImage img = renderAt(b.build());
    EXPECT_PIXEL(img, 40, 40, Qt::red);
    EXPECT_PIXEL(img, 60, 60, Qt::white);
}

TEST(WmfMapping, ScaleRecordsMultiplyExtents)
{
    WmfBuilder b = pixels();
    b.brush(0, Qt::red).select(0);
    b.rec(0x0410, {1, 2, 1, 2}); // window extent doubled: everything half as big
    b.rectangle(0, 0, 48 * U, 48 * U);
    const QImage img = renderAt(b.build());
    EXPECT_PIXEL(img, 20, 20, Qt::red);
    EXPECT_PIXEL(img, 30, 30, Qt::white);
}

TEST(WmfState, RestoreDcGoesBackRelativeOrAbsolute)
{
    WmfBuilder b = pixels();
    b.brush(0, Qt::red).select(0).saveDc();          // level 1: red
    b.brush(0, Qt::blue).select(1).saveDc();         // level 2: blue
    b.brush(0, Qt::green).select(2);
    b.restoreDc(1).rectangle(0, 0, 32 * U, 96 * U);  // back to level 1: red
    b.restoreDc(-1).rectangle(32 * U, 0, 64 * U, 96 * U); // nothing saved any more: still red
    b.saveDc().select(1).restoreDc(-1).rectangle(64 * U, 0, 96 * U, 96 * U);
    const QImage img = renderAt(b.build());
    EXPECT_PIXEL(img, 16, 48, Qt::red);
    EXPECT_PIXEL(img, 48, 48, Qt::red);
    EXPECT_PIXEL(img, 80, 48, Qt::red);
}

int inkInColumn(const QImage& img, int x, QColor c)
{
    return countNear(img, QRect(x, 0, 1, img.height()), c, 60);
}
int inkInRow(const QImage& img, int y, int from, int to, QColor c)
{
    return countNear(img, QRect(from, y, to - from, 1), c, 60);
}

TEST(WmfPens, WidthStyleAndInsideFrame)
{
    // A 10-pixel pen (150 units) across the middle.
    {
        WmfBuilder b = pixels();
        b.pen(0, 150, Qt::red).select(0).moveTo(10 * U, 48 * U).lineTo(86 * U, 48 * U);
        EXPECT_NEAR(inkInColumn(renderAt(b.build()), 48, Qt::red), 10, 1);
    }
    // The null pen draws nothing.
    {
        WmfBuilder b = pixels();
        b.pen(5, 150, Qt::red).select(0).moveTo(10 * U, 48 * U).lineTo(86 * U, 48 * U);
        EXPECT_EQ(inkInColumn(renderAt(b.build()), 48, Qt::red), 0);
    }
    // Dashes and dots on a one-pixel pen; wider styled pens are solid.
    const struct {
        int style, width;
        double lo, hi;
    } styles[] = {{0, 0, 0.99, 1.0}, {1, 0, 0.6, 0.9}, {2, 0, 0.35, 0.65}, {3, 0, 0.4, 0.7}, {1, 45, 0.99, 1.0}};
    for (const auto& s : styles) {
        WmfBuilder b = pixels();
        b.pen(s.style, s.width, Qt::black).select(0).moveTo(0, 48 * U).lineTo(96 * U, 48 * U);
        const double share = inkInRow(renderAt(b.build()), 48, 4, 92, Qt::black) / 88.0;
        EXPECT_GE(share, s.lo) << "style " << s.style << " width " << s.width;
        EXPECT_LE(share, s.hi) << "style " << s.style << " width " << s.width;
    }
    // An opaque background fills the gaps of a dashed line.
    {
        WmfBuilder b = pixels();
        b.bkMode(2).bkColor(Qt::yellow).pen(1, 0, Qt::black).select(0).moveTo(0, 48 * U).lineTo(96 * U, 48 * U);
        const QImage img = renderAt(b.build());
        EXPECT_GT(inkInRow(img, 48, 4, 92, Qt::yellow), 10);
        EXPECT_EQ(inkInRow(img, 48, 4, 92, Qt::white), 0);
    }
    // An inside-frame pen stays inside the figure's box; a solid one is centred on its edge.
    for (int style : {0, 6}) {
        WmfBuilder b = pixels();
        b.pen(style, 150, Qt::red).select(0).rec(0x02FC, {1, 0, 0, 0}).select(1);
        b.rectangle(20 * U, 20 * U, 76 * U, 76 * U);
        const QRect ink = inkBounds(renderAt(b.build()));
        if (style == 6)
            EXPECT_EQ(ink, QRect(20, 20, 56, 56));
        else
            EXPECT_LE(ink.left(), 16);
    }
}

TEST(WmfBrushes, SolidHatchedNullAndBackground)
{
    auto filled = [](int style, int hatch, int bkMode) {
        WmfBuilder b = pixels();
        b.bkMode(bkMode).bkColor(Qt::yellow).brush(style, Qt::blue, hatch).select(0);
        b.rectangle(8 * U, 8 * U, 88 * U, 88 * U);
        return renderAt(b.build());
    };
    const QRect inside(16, 16, 64, 64);
    EXPECT_EQ(countNear(filled(0, 0, 1), inside, Qt::blue), 64 * 64);
    // Horizontal hatch: one row in eight.
    const QImage hatched = filled(2, 0, 1);
    EXPECT_EQ(countNear(hatched, inside, Qt::blue), 64 * 64 / 8);
    EXPECT_EQ(countNear(hatched, inside, Qt::white), 64 * 64 * 7 / 8);
    // Opaque: the gaps take the background colour.
    EXPECT_EQ(countNear(filled(2, 0, 2), inside, Qt::yellow), 64 * 64 * 7 / 8);
    // Cross hatch: rows and columns.
    EXPECT_EQ(countNear(filled(2, 4, 1), inside, Qt::blue), 64 * 64 / 8 + 64 * 64 / 8 - 64);
    // Hollow brush: only the outline.
    const QImage hollow = filled(1, 0, 1);
    EXPECT_EQ(countNear(hollow, inside, Qt::white), 64 * 64);
    EXPECT_PIXEL(hollow, 8, 48, Qt::black);
}

TEST(WmfFigures, EllipseRoundRectPieChordArc)
{
    // Each in a 64-pixel box from (16, 16); a pie and a chord of the top-right quarter.
    auto draw = [](auto&& figure) {
        WmfBuilder b = pixels();
        b.brush(0, Qt::red).select(0);
        figure(b);
        return renderAt(b.build());
    };
    const int l = 16 * U, t = 16 * U, r = 80 * U, bt = 80 * U, cx = 48 * U, cy = 48 * U;
    const QImage ellipse = draw([&](WmfBuilder& b) { b.ellipse(l, t, r, bt); });
    EXPECT_PIXEL(ellipse, 48, 48, Qt::red);
    EXPECT_PIXEL(ellipse, 20, 20, Qt::white);
    EXPECT_PIXEL(ellipse, 20, 48, Qt::red);

    const QImage round = draw([&](WmfBuilder& b) { b.rec(0x061C, {20 * U, 20 * U, bt, r, t, l}); });
    EXPECT_PIXEL(round, 18, 18, Qt::white);
    EXPECT_PIXEL(round, 25, 25, Qt::red);
    EXPECT_PIXEL(round, 18, 48, Qt::red);

    // Radials east then north: counter-clockwise the top-right quarter.
    const QImage pie = draw([&](WmfBuilder& b) { b.rec(0x081A, {t, cx, cy, r, bt, r, t, l}); });
    EXPECT_PIXEL(pie, 60, 36, Qt::red);
    EXPECT_PIXEL(pie, 36, 36, Qt::white);
    EXPECT_PIXEL(pie, 36, 60, Qt::white);
    EXPECT_PIXEL(pie, 60, 60, Qt::white);

    const QImage chord = draw([&](WmfBuilder& b) { b.rec(0x0830, {t, cx, cy, r, bt, r, t, l}); });
    EXPECT_PIXEL(chord, 66, 30, Qt::red);
    EXPECT_PIXEL(chord, 52, 44, Qt::white); // on the centre's side of the chord line

    const QImage arc = draw([&](WmfBuilder& b) { b.rec(0x0817, {t, cx, cy, r, bt, r, t, l}); });
    EXPECT_PIXEL(arc, 66, 30, Qt::white);
    EXPECT_GT(countNear(arc, QRect(48, 16, 33, 33), Qt::black), 30);
    EXPECT_EQ(countNear(arc, QRect(16, 49, 64, 31), Qt::black), 0);
}

TEST(WmfFigures, FillModesHolesAndLines)
{
    const QImage img = hand("figures.wmf");
    // Stars at 0.08 pixels to a unit: the centre is empty under alternate, full under winding.
    EXPECT_PIXEL(img, 24, 120, Qt::white);
    EXPECT_PIXEL(img, 64, 120, Qt::yellow);
    // Poly-polygon square with a hole.
    EXPECT_PIXEL(img, 100, 100, Qt::yellow);
    EXPECT_PIXEL(img, 112, 112, Qt::white);

    WmfBuilder b = pixels();
    b.moveTo(10 * U, 10 * U).lineTo(80 * U, 10 * U).lineTo(80 * U, 80 * U); // from the current position
    b.rec(0x041F, {WmfBuilder::color(Qt::blue)[0], WmfBuilder::color(Qt::blue)[1], 50 * U, 20 * U}); // SetPixel
    const QImage lines = renderAt(b.build());
    EXPECT_PIXEL(lines, 40, 10, Qt::black);
    EXPECT_PIXEL(lines, 80, 40, Qt::black);
    EXPECT_PIXEL(lines, 20, 50, Qt::blue);
    EXPECT_EQ(countNear(lines, QRect(0, 0, 96, 96), Qt::blue), 1);
}

TEST(WmfRaster, Rop2AndPatBlt)
{
    const QImage img = hand("rop.wmf");
    EXPECT_PIXEL(img, 20, 20, Qt::cyan);
    EXPECT_PIXEL(img, 70, 70, Qt::magenta); // yellow XOR cyan
    EXPECT_PIXEL(img, 100, 100, Qt::blue);  // yellow XOR white
    EXPECT_PIXEL(img, 160, 30, Qt::black);  // NOT of white
    EXPECT_PIXEL(img, 160, 80, Qt::black);  // BLACK
    EXPECT_PIXEL(img, 160, 120, Qt::white); // NOP
    EXPECT_PIXEL(img, 20, 124, Qt::black);  // PatBlt DSTINVERT
}

TEST(WmfClipping, RectanglesRegionsAndRestore)
{
    const QImage img = hand("clipping.wmf");
    EXPECT_PIXEL(img, 30, 30, Qt::blue);
    EXPECT_PIXEL(img, 48, 48, Qt::white);  // excluded
    EXPECT_PIXEL(img, 5, 5, Qt::white);    // outside the intersection
    EXPECT_PIXEL(img, 140, 40, Qt::red);   // after RestoreDC nothing clips
    EXPECT_PIXEL(img, 140, 120, QColor(0, 160, 0)); // inside the region
    EXPECT_PIXEL(img, 50, 120, Qt::white);
}

TEST(WmfClipping, DrawingStaysInsideThePictureFrame)
{
    WmfBuilder b = pixels(48, 48);
    b.brush(0, Qt::red).select(0).rectangle(-100 * U, -100 * U, 200 * U, 200 * U);
    const WmfPicture p = loadPicture(b.build());
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.translate(10, 20);
    p.render(painter, 96);
    painter.end();
    EXPECT_EQ(inkBounds(img), QRect(10, 20, 48, 48));
}

TEST(WmfRender, IntoATargetRectangleStretches)
{
    const WmfPicture p = loadPicture(fixtureBytes(QStringLiteral("hand/objects.wmf")));
    QImage img(96, 72, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter painter(&img);
    p.render(painter, QRectF(0, 0, 96, 72));
    painter.end();
    EXPECT_PIXEL(img, 24, 24, Qt::blue);
    EXPECT_PIXEL(img, 72, 24, QColor(0, 160, 0));
    EXPECT_PIXEL(img, 48, 66, Qt::white);
}

TEST(WmfRender, UnusableSizesAreRefused)
{
    const WmfPicture p = loadPicture(fixtureBytes(QStringLiteral("hand/objects.wmf")));
    EXPECT_TRUE(p.toImage(0).isNull());
    EXPECT_TRUE(p.toImage(qQNaN()).isNull());
    EXPECT_TRUE(p.toImage(1e6).isNull()); // far beyond any image we allocate
    EXPECT_TRUE(WmfPicture().toImage(96).isNull());
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter painter(&img);
    p.render(painter, qInf());
    p.render(painter, -1);
    p.render(painter, QRectF(0, 0, 0, 10));
    p.render(painter, QRectF(0, 0, qQNaN(), 10));
    EXPECT_EQ(countNear(img, img.rect(), Qt::black), 32 * 32);
    p.render(painter, 1e9); // enormous, clipped to the image: the white background fills it
    painter.end();
    EXPECT_EQ(countNear(img, img.rect(), Qt::white), 32 * 32);
}

TEST(WmfRender, UnknownRecordsAndEscapesDoNothing)
{
    auto picture = [](bool extra) {
        WmfBuilder b = pixels();
        b.brush(0, Qt::red).select(0);
        if (extra) {
            b.rec(0x0999, {1, 2, 3, 4});
            b.rec(0x0626, {0x000F, 4, 0x4241, 0x4443});    // comment
            b.rec(0x0626, {0x0001, 0});                    // new frame
            b.rec(0x0626, {0x0013, 4, 0x1B1B, 0x1B1B});    // pass-through
        }
        b.rectangle(10 * U, 10 * U, 60 * U, 60 * U);
        return renderAt(b.build());
    };
    EXPECT_EQ(picture(true), picture(false));
}

// ---- text ----

WmfBuilder textPicture() { return pixels(192, 96); }

QRect textInk(WmfBuilder& b) { return inkBounds(renderAt(b.build())); }

TEST(WmfText, AlignmentAndCurrentPosition)
{
    const int x = 96 * U, y = 48 * U;
    auto ink = [&](int align, const QByteArray& s = "HHH") {
        WmfBuilder b = textPicture();
        b.font(-30 * U, "DejaVu Sans").select(0).textAlign(align).textOut(x, y, s);
        return textInk(b);
    };
    const QRect topLeft = ink(0);
    EXPECT_GE(topLeft.left(), 96);
    EXPECT_LE(topLeft.left(), 100);
    EXPECT_GE(topLeft.top(), 48);
    const QRect right = ink(2);
    EXPECT_LE(right.right(), 97);
    EXPECT_GE(right.right(), 92);
    const QRect centre = ink(6);
    EXPECT_NEAR(centre.center().x(), 96, 2);
    const QRect baseline = ink(24);
    EXPECT_LE(baseline.bottom(), 49);
    EXPECT_GE(baseline.bottom(), 46);
    const QRect bottom = ink(8, "HHH");
    EXPECT_LT(bottom.bottom(), baseline.bottom()); // above the descent
    // With TA_UPDATECP each text starts where the last ended, whatever x and y say.
    WmfBuilder b = textPicture();
    b.font(-30 * U, "DejaVu Sans").select(0).textAlign(1).moveTo(10 * U, 10 * U);
    b.textOut(0, 0, "H").textOut(0, 0, "H").textOut(0, 0, "H");
    const QRect cp = textInk(b);
    EXPECT_NEAR(cp.width(), topLeft.width(), 2);
    EXPECT_GE(cp.left(), 10);
    EXPECT_GE(cp.top(), 10);
}

TEST(WmfText, HeightSignEscapementUnderline)
{
    auto ink = [](int height, int escapement = 0, bool underline = false) {
        WmfBuilder b = textPicture();
        b.font(height, "DejaVu Sans", 400, escapement, 0, underline).select(0).textAlign(24);
        b.textOut(60 * U, 60 * U, "HHHH");
        return textInk(b);
    };
    const QRect em = ink(-30 * U);
    const QRect cell = ink(30 * U);
    // A positive height is the cell: the letters are smaller than at the same character height.
    EXPECT_LT(cell.height(), em.height());
    EXPECT_GT(cell.height(), em.height() / 2);
    // Escapement of 90 degrees runs the text upwards from the reference point.
    const QRect up = ink(-20 * U, 900);
    EXPECT_GT(up.height(), up.width());
    EXPECT_LE(up.bottom(), 61);
    // Underline adds ink below the baseline.
    EXPECT_GT(ink(-30 * U, 0, true).bottom(), em.bottom() + 1);
}

TEST(WmfText, BackgroundRectangleClippingAndSpacing)
{
    // Opaque mode fills the text cell with the background colour; transparent does not.
    for (int mode : {1, 2}) {
        WmfBuilder b = textPicture();
        b.font(-30 * U, "DejaVu Sans").select(0).bkMode(mode).bkColor(Qt::yellow).textOut(10 * U, 10 * U, "Hi");
        const int yellow = countNear(renderAt(b.build()), QRect(0, 0, 192, 96), Qt::yellow);
        if (mode == 2)
            EXPECT_GT(yellow, 200);
        else
            EXPECT_EQ(yellow, 0);
    }
    // ExtTextOut: an opaque rectangle and clipping to it.
    {
        WmfBuilder b = textPicture();
        b.font(-60 * U, "DejaVu Sans").select(0).bkColor(Qt::yellow).textColor(Qt::blue);
        const QByteArray s = "HHHH";
        b.recBytes(0x0A32, {10 * U, 10 * U, int(s.size()), 0x0006, 10 * U, 10 * U, 60 * U, 40 * U}, s);
        const QImage img = renderAt(b.build());
        EXPECT_EQ(inkBounds(img), QRect(10, 10, 50, 30));
        EXPECT_GT(countNear(img, QRect(10, 10, 50, 30), Qt::yellow), 100);
        EXPECT_GT(countNear(img, QRect(10, 10, 50, 30), Qt::blue, 40), 100);
    }
    // A spacing array places every character.
    {
        WmfBuilder b = textPicture();
        b.font(-20 * U, "DejaVu Sans").select(0);
        const QByteArray s = "iiii";
        b.recBytes(0x0A32, {10 * U, 10 * U, int(s.size()), 0}, s, {40 * U, 40 * U, 40 * U, 40 * U});
        const QRect ink = textInk(b);
        EXPECT_GE(ink.width(), 3 * 40);
        EXPECT_LE(ink.width(), 3 * 40 + 10);
    }
}

TEST(WmfText, SqueezedTextStillLandsInPlace)
{
    // Drawn into a target of half the height, text goes through outlines and is squeezed too.
    WmfBuilder b = textPicture();
    b.font(-40 * U, "DejaVu Sans", 400, 0, 0, true).select(0).textOut(20 * U, 20 * U, "HHHH");
    const WmfPicture p = loadPicture(b.build());
    const QRect natural = inkBounds(p.toImage(96));
    QImage img(192, 48, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    p.render(painter, QRectF(0, 0, 192, 48));
    painter.end();
    const QRect squeezed = inkBounds(img);
    EXPECT_NEAR(squeezed.left(), natural.left(), 2);
    EXPECT_NEAR(squeezed.right(), natural.right(), 2);
    EXPECT_NEAR(squeezed.top(), natural.top() / 2.0, 2);
    EXPECT_NEAR(squeezed.bottom(), natural.bottom() / 2.0, 2); // the underline is kept
}

TEST(WmfText, CharacterSetsDecode)
{
    WmfTextDecoder d;
    EXPECT_EQ(d.decode(QByteArray::fromHex("93fa967b8cea"), 128), QStringLiteral(u"日本語"));
    EXPECT_EQ(d.decode("\x80", 0), QStringLiteral(u"€"));
    EXPECT_EQ(d.decode("\xc0", 204), QStringLiteral(u"А"));
    EXPECT_EQ(d.decode("\xe1", 161), QStringLiteral(u"α"));
    EXPECT_EQ(d.decode(QByteArray::fromHex("b0a1"), 129), QStringLiteral(u"가"));
    const auto pieces = d.pieces(QByteArray::fromHex("93fa41967b"), 128);
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].text, QStringLiteral(u"日"));
    EXPECT_EQ(pieces[0].bytes, 2);
    EXPECT_EQ(pieces[1].text, QStringLiteral("A"));
    EXPECT_EQ(pieces[1].bytes, 1);
    EXPECT_EQ(pieces[2].text, QStringLiteral(u"本"));
}

TEST(WmfText, ShiftJisTextDrawsJapanese)
{
    // The same three characters drawn from Shift-JIS bytes and by Qt from Unicode.
    WmfBuilder b = textPicture();
    b.font(-40 * U, "IPAGothic", 400, 0, 128).select(0).textColor(Qt::black).textOut(10 * U, 10 * U,
                                                                                       QByteArray::fromHex("93fa967b8cea"));
    const QImage ours = renderAt(b.build());
    QImage qt(ours.size(), QImage::Format_RGB32);
    qt.fill(Qt::white);
    {
        QPainter p(&qt);
        QFont f(QStringLiteral("IPAGothic"));
        f.setPixelSize(40);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QPointF(10, 10 + QFontMetricsF(f).ascent()), QStringLiteral(u"日本語"));
    }
    const QRect a = inkBounds(ours), q = inkBounds(qt);
    EXPECT_GT(a.width(), 100);
    EXPECT_NEAR(a.left(), q.left(), 2);
    EXPECT_NEAR(a.right(), q.right(), 2);
    EXPECT_NEAR(a.top(), q.top(), 2);
}

// ---- bitmaps ----

TEST(WmfBitmaps, DepthsCompressionsAndPlacement)
{
    const QImage img = hand("bitmaps.wmf");
    // 1 bit checker, 4-pixel cells.
    EXPECT_PIXEL(img, 10, 10, Qt::black);
    EXPECT_PIXEL(img, 14, 10, Qt::yellow);
    // 4 and 8 bits through their colour tables.
    EXPECT_PIXEL(img, 50, 10, QColor(0, 0, 255));
    EXPECT_PIXEL(img, 70, 10, QColor(85, 0, 170));
    EXPECT_PIXEL(img, 54, 30, QColor(16, 239, 128));
    // 24, 16 and 32 bits.
    EXPECT_PIXEL(img, 124, 12, Qt::red);
    EXPECT_PIXEL(img, 148, 12, Qt::blue);
    EXPECT_PIXEL(img, 124, 36, QColor(0, 160, 0));
    EXPECT_PIXEL(img, 148, 36, Qt::yellow);
    EXPECT_PIXEL(img, 163, 11, Qt::red);
    EXPECT_PIXEL(img, 181, 11, Qt::blue);
    EXPECT_PIXEL(img, 12, 52, Qt::red);
    EXPECT_PIXEL(img, 36, 76, Qt::yellow);
    // Top-down rows are not turned over.
    EXPECT_PIXEL(img, 52, 52, Qt::red);
    EXPECT_PIXEL(img, 52, 76, QColor(0, 160, 0));
    // Run-length 8: rows from the bottom red, green, blue, yellow...
    EXPECT_PIXEL(img, 100, 78, Qt::red);
    EXPECT_PIXEL(img, 100, 74, QColor(0, 160, 0));
    EXPECT_PIXEL(img, 100, 50, Qt::yellow);
    // Run-length 4: runs of alternating nibbles, then an absolute run.
    EXPECT_PIXEL(img, 130, 60, Qt::red);
    EXPECT_PIXEL(img, 134, 60, QColor(0, 160, 0));
    EXPECT_PIXEL(img, 146, 60, Qt::blue);
    EXPECT_PIXEL(img, 150, 60, Qt::yellow);
    // DIBStretchBlt with a negative width mirrors.
    EXPECT_PIXEL(img, 52, 100, Qt::blue);
    EXPECT_PIXEL(img, 76, 100, Qt::red);
    // DIBBitBlt and SetDIBitsToDevice copy pixel for pixel.
    EXPECT_PIXEL(img, 21, 101, Qt::red);
    EXPECT_PIXEL(img, 26, 101, Qt::blue);
    EXPECT_PIXEL(img, 21, 106, QColor(0, 160, 0));
    EXPECT_PIXEL(img, 101, 101, Qt::red);
    EXPECT_PIXEL(img, 106, 106, Qt::yellow);
    // The bitmap-less DIBBitBlt fills with the brush.
    EXPECT_PIXEL(img, 150, 110, QColor(128, 128, 128));
}

TEST(WmfBitmaps, SourceRectangleAndRunLengthGaps)
{
    // A 4 x 1 bitmap red, green, blue, white; only its middle two pixels are drawn.
    QByteArray dib = QByteArray::fromHex("28000000" "04000000" "01000000" "0100" "1800" "00000000" "00000000"
                                         "00000000" "00000000" "00000000" "00000000");
    dib += QByteArray::fromHex("0000ff" "00ff00" "ff0000" "ffffff");
    WmfBuilder b = pixels();
    b.recBytes(0x0F43, {0x0020, 0x00CC, 0, 1, 2, 0, 1, 32 * U, 64 * U, 16 * U, 16 * U}, dib);
    // Run-length data that skips pixels leaves what was under them.
    QByteArray rle = QByteArray::fromHex("28000000" "04000000" "01000000" "0100" "0800" "01000000" "00000000"
                                         "00000000" "00000000" "02000000" "00000000" "ff000000" "0000ff00");
    rle += QByteArray::fromHex("0100" "0002" "0200" "0101" "0001");
    b.brush(0, Qt::black).select(0).rectangle(16 * U, 56 * U, 80 * U, 88 * U);
    b.recBytes(0x0F43, {0x0020, 0x00CC, 0, 1, 4, 0, 0, 32 * U, 64 * U, 56 * U, 16 * U}, rle);
    const QImage img = renderAt(b.build());
    EXPECT_PIXEL(img, 20, 30, QColor(0, 255, 0));
    EXPECT_PIXEL(img, 70, 30, Qt::blue);
    EXPECT_PIXEL(img, 20, 70, Qt::blue);   // the first run-length pixel
    EXPECT_PIXEL(img, 40, 70, Qt::black);  // skipped by the delta
    EXPECT_PIXEL(img, 56, 70, Qt::black);
    EXPECT_PIXEL(img, 72, 70, Qt::red);    // the pixel after the delta
}

TEST(WmfBitmaps, PaletteIndicesResolveThroughTheSelectedPalette)
{
    // A 2 x 1 one-bit bitmap whose colour table holds indices 1 and 0 of the palette.
    QByteArray dib = QByteArray::fromHex("28000000" "02000000" "01000000" "0100" "0100" "00000000" "00000000"
                                         "00000000" "00000000" "02000000" "00000000");
    dib += QByteArray::fromHex("0100" "0000" "40000000");
    WmfBuilder b = pixels();
    b.rec(0x00F7, {0x300, 2, 0x00FF, 0x0000, 0xFF00, 0x0000}); // palette: red, green -> slot 0
    b.rec(0x0234, {0});
    b.recBytes(0x0F43, {0x0020, 0x00CC, 1, 1, 2, 0, 0, 32 * U, 64 * U, 16 * U, 16 * U}, dib);
    const QImage img = renderAt(b.build());
    EXPECT_PIXEL(img, 20, 30, QColor(0, 255, 0)); // bit 0: table entry 0 = palette index 1
    EXPECT_PIXEL(img, 70, 30, Qt::red);
}

TEST(WmfBitmaps, OldCoreHeaderWithThreeByteColours)
{
    // 12-byte header, 2 x 1 at one bit, colour table of (blue, green, red) triples.
    QByteArray dib = QByteArray::fromHex("0c000000" "0200" "0100" "0100" "0100");
    dib += QByteArray::fromHex("0000ff" "ff0000" "40000000");
    WmfBuilder b = pixels();
    b.recBytes(0x0F43, {0x0020, 0x00CC, 0, 1, 2, 0, 0, 32 * U, 64 * U, 16 * U, 16 * U}, dib);
    const QImage img = renderAt(b.build());
    EXPECT_PIXEL(img, 20, 30, Qt::red);
    EXPECT_PIXEL(img, 70, 30, Qt::blue);
}

TEST(WmfBitmaps, PatternBrushFromBitmap)
{
    // A 2 x 2 checker of red and blue as a pattern brush.
    QByteArray dib = QByteArray::fromHex("28000000" "02000000" "02000000" "0100" "1800" "00000000" "00000000"
                                         "00000000" "00000000" "00000000" "00000000");
    dib += QByteArray::fromHex("0000ff" "ff0000" "0000" "ff0000" "0000ff" "0000");
    WmfBuilder b = pixels();
    b.recBytes(0x0142, {5, 0}, dib).select(0).rectangle(0, 0, 96 * U, 96 * U);
    const QImage img = renderAt(b.build());
    EXPECT_EQ(countNear(img, QRect(10, 10, 40, 40), Qt::red), 800);
    EXPECT_EQ(countNear(img, QRect(10, 10, 40, 40), Qt::blue), 800);
    EXPECT_FALSE(near(img.pixel(20, 20), QColor(img.pixel(21, 20))));
}

} // namespace
