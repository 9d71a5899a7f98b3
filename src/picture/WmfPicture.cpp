/*
 * Turns metafile bytes into a picture that can be sized, painted and converted to an image.
 * fromBytes() has the player validate the data before anything is kept, and gives a metafile
 * without a placeable header one computed from the scan. The stored bytes therefore start with
 * that header, and each render() reads it again and plays the records anew. Failures come back as
 * an error text from fromBytes(), while render() swallows them.
 */
#include "picture/WmfPicture.h"

#include "picture/wmf/WmfPlayer.h"
#include "picture/wmf/WmfReader.h"
#include "picture/wmf/WmfWriter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <new>

namespace {
// Images beyond this are refused rather than allocated.
constexpr qint64 kMaxImagePixels = qint64(1) << 26;
// Both limits are needed: 20000 by 20000 passes the side limit but has 400 million pixels, against
// about 67 million allowed.
constexpr int kMaxImageSide = 32767;

qint16 toInt16(qint64 v) { return qint16(std::clamp<qint64>(v, -32768, 32767)); }

// The fields are 64-bit so that sums of coordinates cannot overflow before they are cut to the
// header's range. The right and bottom edges are exclusive.
struct Box {
    qint64 left, top, right, bottom;
    quint16 unitsPerInch;
};

// The placeable header a bare metafile is given: its window when it sets one, else the
// bounds of what it draws. Units per inch follow a fixed mapping mode, else 1440.
Box boxForBareMetafile(const WmfScan& scan)
{
    int fixedUpi = 0;
    bool yUp = true;
    // Modes 2 to 6 have a fixed physical unit and a y axis pointing up: 0.1 mm gives 254 units an
    // inch, 0.01 mm 2540, a twip 1440. In other modes fixedUpi stays 0, which lets the window
    // decide.
    switch (scan.mapMode) {
    case 1: fixedUpi = 96; yUp = false; break; // MM_TEXT: pixels
    case 2: fixedUpi = 254; break;
    case 3: fixedUpi = 2540; break;
    case 4: fixedUpi = 100; break;
    case 5: fixedUpi = 1000; break;
    case 6: fixedUpi = 1440; break;
    default: yUp = false; break;
    }
    Box box{};
    if (fixedUpi == 0 && scan.windowExt) {
        const QPoint org = scan.windowOrg.value_or(QPoint(0, 0));
        const QPoint ext = *scan.windowExt;
        // Extents may be negative: an origin of 100 with an extent of -300 gives -200 to 100.
        box = {std::min<qint64>(org.x(), qint64(org.x()) + ext.x()), std::min<qint64>(org.y(), qint64(org.y()) + ext.y()),
               std::max<qint64>(org.x(), qint64(org.x()) + ext.x()), std::max<qint64>(org.y(), qint64(org.y()) + ext.y()),
               1440};
    } else if (scan.drawn) {
        box = {scan.minX, scan.minY, scan.maxX, scan.maxY, quint16(fixedUpi ? fixedUpi : 1440)};
        if (yUp) {
            // The y axis points up: the top of the picture is the highest point drawn.
            const qint64 h = box.bottom - box.top;
            // The bottom is the top plus the height, not the lowest y. With y from -500 to -100
            // the box runs from -100 to 300; a bottom above the top would be cut to one unit
            // below.
            box.top = scan.maxY;
            box.bottom = scan.maxY + h;
        }
    } else {
        throw WmfFailure{WmfError::NoExtent, 0};
    }
    // At least one unit each way, because render() divides by the width.
    if (box.right <= box.left)
        box.right = box.left + 1;
    if (box.bottom <= box.top)
        box.bottom = box.top + 1;
    // A box that does not fit the header's 16-bit fields keeps its size from the origin.
    if (box.left < -32768 || box.right > 32767) {
        // A width of 60000 is also cut to 32767 here, so toInt16() has nothing left to change.
        box.right = std::min<qint64>(box.right - box.left, 32767);
        box.left = 0;
    }
    if (box.top < -32768 || box.bottom > 32767) {
        box.bottom = std::min<qint64>(box.bottom - box.top, 32767);
        box.top = 0;
    }
    return box;
}
} // namespace

WmfPicture WmfPicture::fromBytes(const QByteArray& data, QString* error)
{
    try {
        const WmfHeaders headers = WmfReader::readHeaders(data);
        WmfPlayer player(data, headers);
        const WmfScan scan = player.validate();
        WmfPicture p;
        if (headers.placeable) {
            p.bytes_ = data;
            // QRect corners are inclusive, hence the minus one: edges 0 and 100 give a width of
            // 100.
            p.bbox_ = QRect(QPoint(headers.left, headers.top), QPoint(headers.right - 1, headers.bottom - 1));
            p.unitsPerInch_ = headers.unitsPerInch;
            return p;
        }
        const Box box = boxForBareMetafile(scan);
        p.bytes_ = WmfWriter::placeableHeader(toInt16(box.left), toInt16(box.top), toInt16(box.right),
                                              toInt16(box.bottom), box.unitsPerInch)
                   + data;
        p.bbox_ = QRect(QPoint(int(box.left), int(box.top)), QPoint(int(box.right) - 1, int(box.bottom) - 1));
        p.unitsPerInch_ = box.unitsPerInch;
        return p;
    } catch (const WmfFailure& f) {
        if (error)
            *error = wmfErrorText(f.error);
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported as a bitmap that is too large.
        if (error)
            *error = wmfErrorText(WmfError::BitmapTooLarge);
    }
    return {};
}

QSizeF WmfPicture::naturalSize(qreal dpi) const
{
    if (isNull())
        return {};
    // 2880 units at 1440 per inch are 2 inches, so 192 pixels at 96 dpi.
    return QSizeF(bbox_.width() * dpi / unitsPerInch_, bbox_.height() * dpi / unitsPerInch_);
}

void WmfPicture::render(QPainter& painter, qreal dpi) const
{
    // Written as !(dpi > 0) so that NaN is refused too.
    if (isNull() || !(dpi > 0) || !std::isfinite(dpi))
        return;
    const QSizeF size = naturalSize(dpi);
    try {
        const WmfHeaders headers = WmfReader::readHeaders(bytes_);
        WmfPlayer(bytes_, headers).play(painter, QRectF(QPointF(0, 0), size), dpi);
    } catch (const WmfFailure&) {
    } catch (const std::bad_alloc&) {
    }
}

void WmfPicture::render(QPainter& painter, const QRectF& target) const
{
    if (isNull() || !(target.width() > 0) || !(target.height() > 0))
        return;
    // The resolution follows the width alone; a target with other proportions does not change it.
    const qreal dpi = target.width() * unitsPerInch_ / bbox_.width();
    try {
        const WmfHeaders headers = WmfReader::readHeaders(bytes_);
        WmfPlayer(bytes_, headers).play(painter, target, dpi);
    } catch (const WmfFailure&) {
    } catch (const std::bad_alloc&) {
    }
}

QImage WmfPicture::toImage(qreal dpi, const QColor& background) const
{
    if (isNull() || !(dpi > 0) || !std::isfinite(dpi))
        return {};
    const QSizeF size = naturalSize(dpi);
    const qint64 w = std::max<qint64>(1, std::llround(size.width()));
    const qint64 h = std::max<qint64>(1, std::llround(size.height()));
    // Checked before the image is created, so an oversized picture costs no memory.
    if (w > kMaxImageSide || h > kMaxImageSide || w * h > kMaxImagePixels)
        return {};
    QImage image(int(w), int(h), background.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // A new QImage holds undefined pixels. If playing fails, the image is still returned with this
    // background.
    image.fill(background);
    QPainter painter(&image);
    render(painter, dpi);
    // The painter must let go of the image before it is returned.
    painter.end();
    return image;
}
