/*
 * Turns a metafile fixture into a rendered image and measures that image by colour. Bytes come
 * from a fixture, pass through WmfPicture into a QImage, and the pixel helpers then count, bound
 * or compare colours within a tolerance. Loading problems are recorded as test failures without
 * stopping the test.
 */
#pragma once

#include "picture/WmfPicture.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

inline QString fixturePath(const QString& name)
{
    return QStringLiteral(PASTREL_WMF_FIXTURES "/") + name;
}

inline QByteArray fixtureBytes(const QString& name)
{
    QFile f(fixturePath(name));
    // ADD_FAILURE does not return, so a missing fixture is reported and the read below yields
    // empty bytes.
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name.toStdString();
    return f.readAll();
}

inline WmfPicture loadPicture(const QByteArray& bytes)
{
    QString error;
    WmfPicture p = WmfPicture::fromBytes(bytes, &error);
    EXPECT_FALSE(p.isNull()) << error.toStdString();
    return p;
}

inline QImage renderAt(const QByteArray& bytes, qreal dpi = 96)
{
    return loadPicture(bytes).toImage(dpi);
}

// Largest difference of the three channels.
inline int colorDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The limit is inclusive: with the default, a channel that is off by 8 passes and one off by 9
// fails. Alpha is not compared.
inline bool near(QRgb a, QColor b, int tolerance = 8) { return colorDistance(a, b.rgb()) <= tolerance; }

// How many pixels of the rectangle are near the colour.
inline int countNear(const QImage& img, const QRect& r, QColor c, int tolerance = 8)
{
    int n = 0;
    // Clipping keeps pixel() inside the image; with no overlap the loops do not run and the count
    // is 0.
    const QRect area = r & img.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += near(img.pixel(x, y), c, tolerance) ? 1 : 0;
    return n;
}

// The smallest rectangle holding every pixel that is not the background colour.
inline QRect inkBounds(const QImage& img, QColor background = Qt::white, int tolerance = 40)
{
    // Starts null, so an image of pure background returns a null rectangle.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (!near(img.pixel(x, y), background, tolerance))
                r |= QRect(x, y, 1, 1);
    return r;
}

#define EXPECT_PIXEL(img, x, y, color)                                                            \
    EXPECT_TRUE(near((img).pixel((x), (y)), (color)))                                            \
        << "pixel " << (x) << "," << (y) << " is " << QColor((img).pixel((x), (y))).name().toStdString() \
        << ", expected " << QColor(color).name().toStdString()
