// The toolbar's pictures are compiled in, at their sizes, in at most 16 colours.
#include "toolbar/ToolbarArt.h"

#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

namespace {
// The size is the side of a square in pixels.
struct Art {
    QString name;
    QImage image;
    int size;
    bool opaque; // faces cover their square; glyphs and overlays let the face show through
};

// Gathers 26 pictures: 2 faces, 21 glyphs for items 0 to 20, and 3 overlays.
QList<Art> allArt()
{
    QList<Art> a;
    a << Art{QStringLiteral("raised face"), ToolbarArt::raisedFace().toImage(), 25, true};
    a << Art{QStringLiteral("sunken face"), ToolbarArt::sunkenFace().toImage(), 25, true};
    for (int i = 0; i <= 20; ++i)
        a << Art{QStringLiteral("glyph %1").arg(i), ToolbarArt::glyph(i).toImage(), 20, false};
    for (int k = 0; k < 3; ++k)
        a << Art{QStringLiteral("overlay %1").arg(k), ToolbarArt::overlay(k).toImage(), 20, false};
    return a;
}

TEST(ToolbarArt, EveryPictureLoadsAtItsSizeInSixteenColours)
{
    for (const Art& a : allArt()) {
        SCOPED_TRACE(a.name.toStdString());
        ASSERT_FALSE(a.image.isNull());
        EXPECT_EQ(a.image.size(), QSize(a.size, a.size));
        // Alpha is forced to full before a colour is stored, so the same colour at two opacities
        // counts once. Fully transparent pixels are counted apart and add no colour.
        QSet<QRgb> colours;
        int transparent = 0;
        for (int y = 0; y < a.image.height(); ++y) {
            for (int x = 0; x < a.image.width(); ++x) {
                const QRgb p = a.image.pixel(x, y);
                if (qAlpha(p) == 0)
                    ++transparent;
                else
                    colours << (p | 0xff000000u);
            }
        }
        EXPECT_LE(colours.size(), 16);
        // A picture of a single colour would be blank, so at least two are required.
        EXPECT_GE(colours.size(), 2);
        if (a.opaque)
            EXPECT_EQ(transparent, 0);
        else
            EXPECT_GT(transparent, 0);
    }
}

TEST(ToolbarArt, EveryButtonHasItsOwnGlyph)
{
    QSet<QByteArray> seen;
    for (int i = 0; i <= 20; ++i) {
        // One common format makes the bytes comparable. At 4 bytes a pixel the rows carry no
        // padding, and the byte array copies them before the image goes away.
        const QImage img = ToolbarArt::glyph(i).toImage().convertToFormat(QImage::Format_ARGB32);
        seen << QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes());
    }
    // The set drops duplicates, so two identical glyphs would leave 20 entries.
    EXPECT_EQ(seen.size(), 21);
    EXPECT_NE(ToolbarArt::raisedFace().toImage(), ToolbarArt::sunkenFace().toImage());
}
} // namespace
