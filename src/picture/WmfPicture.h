#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>

class QPainter;

// A placeable Windows metafile: the bytes as loaded or received, checked on the way in.
class WmfPicture {
public:
    WmfPicture() = default;

    // Accepts a placeable metafile, or a bare one (then given a placeable header).
    // Every record is checked here, so a picture that loads is one that draws.
    // Returns a null picture and sets *error when the bytes are not a readable metafile.
    static WmfPicture fromBytes(const QByteArray& data, QString* error = nullptr);

    bool isNull() const { return bytes_.isEmpty(); }
    // The placeable file: byte for byte what was loaded, or with the header we made.
    const QByteArray& bytes() const { return bytes_; }
    // Bounding box in metafile units and units per inch, from the placeable header.
    QRect boundingBox() const { return bbox_; }
    int unitsPerInch() const { return unitsPerInch_; }
    // Natural size in pixels at the given dots per inch.
    QSizeF naturalSize(qreal dpi) const;
    // Draws the picture at its natural size with its top-left corner at the painter's origin.
    void render(QPainter& painter, qreal dpi) const;
    // Draws the picture stretched into target, as on a device of the target's resolution.
    void render(QPainter& painter, const QRectF& target) const;
    // The picture at its natural size over the background; null when empty or too large
    // for an image.
    QImage toImage(qreal dpi, const QColor& background = Qt::white) const;

private:
    QByteArray bytes_;
    QRect bbox_;
    int unitsPerInch_ = 1440;
};
