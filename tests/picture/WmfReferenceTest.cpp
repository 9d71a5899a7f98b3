// Our drawing of metafiles made by Inkscape, against libwmf's wmf2gd drawing of the same files.
#include "WmfTestSupport.h"

#include <QPainter>
#include <cstdio>

namespace {

struct Match {
    double exact = 0;    // same colour (within the tolerance) at the same pixel
    double shifted = 0;  // same colour within one pixel, both ways
};

QImage onWhite(const QImage& img)
{
    QImage out(img.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, img);
    return out;
}

bool nearAny(const QImage& img, int x, int y, QRgb c, int tolerance)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px >= 0 && py >= 0 && px < img.width() && py < img.height()
                && colorDistance(img.pixel(px, py), c) <= tolerance)
                return true;
        }
    return false;
}

// Compared over the common area: the two round the natural size differently by a pixel.
Match compare(const QImage& a, const QImage& b, int tolerance)
{
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    int exact = 0, shifted = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            exact += colorDistance(a.pixel(x, y), b.pixel(x, y)) <= tolerance ? 1 : 0;
            shifted += nearAny(b, x, y, a.pixel(x, y), tolerance) && nearAny(a, x, y, b.pixel(x, y), tolerance)
                           ? 1 : 0;
        }
    const double n = double(w) * h;
    return {exact / n, shifted / n};
}

constexpr int kTolerance = 48; // of 255 per channel

class AgainstLibwmf : public ::testing::TestWithParam<const char*> {};

TEST_P(AgainstLibwmf, MatchesClosely)
{
    const QString name = QLatin1String(GetParam());
    const QString source = name == QLatin1String("objects") ? QStringLiteral("hand/") : QStringLiteral("inkscape/");
    const QImage ours = renderAt(fixtureBytes(source + name + QStringLiteral(".wmf")), 72);
    const QImage ref = onWhite(QImage(fixturePath(QStringLiteral("reference/") + name + QStringLiteral(".png"))));
    ASSERT_FALSE(ref.isNull());
    // Sizes agree to the pixel.
    EXPECT_LE(std::abs(ours.width() - ref.width()), 1);
    EXPECT_LE(std::abs(ours.height() - ref.height()), 1);
    const Match m = compare(ours, ref, kTolerance);
    RecordProperty("exact", std::to_string(m.exact));
    RecordProperty("shifted", std::to_string(m.shifted));
    std::printf("%s: exact %.4f, within a pixel %.4f\n", qPrintable(name), m.exact, m.shifted);
    // libwmf fills polygons a pixel fuller, draws thick diagonal lines thicker, smooths
    // stretched bitmaps and leaves a hole in winding-filled stars; a pixel of slack absorbs
    // most of that, and the rest must agree.
    EXPECT_GE(m.exact, 0.90) << name.toStdString();
    EXPECT_GE(m.shifted, 0.98) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AgainstLibwmf,
                         ::testing::Values("shapes", "strokes", "holes", "text", "image", "objects"));

TEST(AgainstLibwmfMeasure, TellsDifferentPicturesApart)
{
    const QImage ours = renderAt(fixtureBytes(QStringLiteral("inkscape/shapes.wmf")), 72);
    const QImage other = onWhite(QImage(fixturePath(QStringLiteral("reference/holes.png"))));
    EXPECT_LT(compare(ours, other, kTolerance).shifted, 0.8);
    // A shape moved by three pixels is no longer a match.
    QImage moved(ours.size(), QImage::Format_RGB32);
    moved.fill(Qt::white);
    QPainter(&moved).drawImage(3, 0, ours);
    EXPECT_LT(compare(ours, moved, kTolerance).shifted, 0.95);
}

} // namespace
