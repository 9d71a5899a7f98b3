#pragma once

// Screenshots compared the same way on every window system.
#include <QImage>
#include <QList>
#include <QPoint>

#include <cstdlib>
#include <optional>

namespace desktop {

// Where a picture lies in a screenshot: its opaque pixels must match exactly (toolbar glyphs are
// drawn unscaled), a few may differ. The centre of the first match, or nothing.
inline std::optional<QPoint> find(const QImage& shot, const QImage& picture)
{
    const QImage pic = picture.convertToFormat(QImage::Format_ARGB32);
    const QImage s = shot.convertToFormat(QImage::Format_RGB32);
    QList<QPoint> opaque;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            if (qAlpha(pic.pixel(x, y)) == 255)
                opaque << QPoint(x, y);
    if (opaque.isEmpty())
        return std::nullopt;
    const int allowed = opaque.size() / 50;
    for (int oy = 0; oy + pic.height() <= s.height(); ++oy) {
        for (int ox = 0; ox + pic.width() <= s.width(); ++ox) {
            int bad = 0;
            for (const QPoint& p : opaque) {
                if ((s.pixel(ox + p.x(), oy + p.y()) & 0xFFFFFF) != (pic.pixel(p) & 0xFFFFFF) && ++bad > allowed)
                    break;
            }
            if (bad <= allowed)
                return QPoint(ox + pic.width() / 2, oy + pic.height() / 2);
        }
    }
    return std::nullopt;
}

// Two screenshots alike but for anti-aliasing: a pixel differs when one of its channels
// differs by more than kChannel, and at most kShare of the pixels may differ.
struct Comparison {
    bool sameSize = false;
    qint64 differing = 0;
    qint64 total = 0;
    QImage diff; // differing pixels red over a faded copy of the actual image
    bool alike() const { return sameSize && differing * 1000 <= total * 5; }
};

inline Comparison compare(const QImage& expected, const QImage& actual)
{
    constexpr int kChannel = 48;
    Comparison c;
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    c.sameSize = e.size() == a.size();
    const QSize size = a.size().expandedTo(e.size());
    c.total = qint64(size.width()) * size.height();
    c.diff = QImage(size, QImage::Format_RGB32);
    c.diff.fill(Qt::black);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const bool inE = x < e.width() && y < e.height(), inA = x < a.width() && y < a.height();
            bool differs = !(inE && inA);
            QRgb pa = inA ? a.pixel(x, y) : qRgb(0, 0, 0);
            if (!differs) {
                const QRgb pe = e.pixel(x, y);
                differs = std::abs(qRed(pe) - qRed(pa)) > kChannel || std::abs(qGreen(pe) - qGreen(pa)) > kChannel
                          || std::abs(qBlue(pe) - qBlue(pa)) > kChannel;
            }
            if (differs) {
                ++c.differing;
                c.diff.setPixel(x, y, qRgb(255, 0, 0));
            } else {
                c.diff.setPixel(x, y, qRgb(128 + qGray(pa) / 2, 128 + qGray(pa) / 2, 128 + qGray(pa) / 2));
            }
        }
    }
    return c;
}

} // namespace desktop
