/*
 * Parses placeable metafiles and works out their size. fromBytes checks both headers before it
 * fills a picture, so a failure gives back a null one with the reason in error, and bare metafiles
 * are refused. The drawing records themselves are not examined.
 */
#include "platform/WmfPicture.h"

#include <QPainter>
#include <QtEndian>

namespace {
constexpr quint32 kPlaceableKey = 0x9AC6CDD7u;
constexpr int kPlaceableSize = 22;
constexpr int kMetaHeaderSize = 18;

// Reads unaligned little-endian data without a bounds check; callers test the size first.
quint16 word(const QByteArray& d, int at) { return qFromLittleEndian<quint16>(d.constData() + at); }
qint16 sword(const QByteArray& d, int at) { return qFromLittleEndian<qint16>(d.constData() + at); }

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool checkMetaHeader(const QByteArray& d, int at, QString* error)
{
    if (d.size() - at < kMetaHeaderSize)
        return fail(error, QStringLiteral(u"メタファイルのヘッダーが不完全です。"));
    const quint16 type = word(d, at);
    const quint16 headerWords = word(d, at + 2);
    if ((type != 1 && type != 2) || headerWords != 9)
        return fail(error, QStringLiteral(u"メタファイルの形式が正しくありません。"));
    return true;
}
} // namespace

WmfPicture WmfPicture::fromBytes(const QByteArray& data, QString* error)
{
    WmfPicture p;
    if (data.size() >= 4 && qFromLittleEndian<quint32>(data.constData()) == kPlaceableKey) {
        // At least 22 + 18 = 40 bytes are needed, which also covers the fixed offsets read below.
        if (data.size() < kPlaceableSize + kMetaHeaderSize) {
            fail(error, QStringLiteral(u"メタファイルのヘッダーが不完全です。"));
            return {};
        }
        if (!checkMetaHeader(data, kPlaceableSize, error))
            return {};
        const int left = sword(data, 6), top = sword(data, 8);
        const int right = sword(data, 10), bottom = sword(data, 12);
        const int upi = word(data, 14);
        if (right <= left || bottom <= top || upi == 0) {
            fail(error, QStringLiteral(u"メタファイルの大きさが正しくありません。"));
            return {};
        }
        p.bytes_ = data;
        // QRect's corners are inclusive, hence the - 1: left 0 and right 2880 give a width of
        // 2880.
        p.bbox_ = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
        p.unitsPerInch_ = upi;
        return p;
    }
    // Bare metafiles need the record reader to find their extent.
    fail(error, QStringLiteral(u"プレースブルメタファイルではありません。"));
    return {};
}

QSizeF WmfPicture::naturalSize(qreal dpi) const
{
    if (isNull())
        return {};
    // dpi is a qreal, so no fraction is lost: 2880 units at 1440 per inch and 96 dpi make 192
    // pixels.
    return QSizeF(bbox_.width() * dpi / unitsPerInch_, bbox_.height() * dpi / unitsPerInch_);
}

void WmfPicture::render(QPainter&, qreal) const
{
    // Drawing comes with the record reader.
}
