/*
 * Builds the little-endian header that WmfReader::readHeaders() looks for before the metafile
 * header. Values go in as given; the reader refuses an empty or reversed box and zero units per
 * inch.
 */
#include "picture/wmf/WmfWriter.h"

#include "picture/wmf/WmfReader.h"

#include <QtEndian>

QByteArray WmfWriter::placeableHeader(qint16 left, qint16 top, qint16 right, qint16 bottom,
                                      quint16 unitsPerInch)
{
    QByteArray h(WmfReader::kPlaceableSize, '\0');
    auto* p = reinterpret_cast<uchar*>(h.data());
    qToLittleEndian<quint32>(WmfReader::kPlaceableKey, p);
    qToLittleEndian<quint16>(0, p + 4); // metafile handle, always 0 in a file
    qToLittleEndian<qint16>(left, p + 6);
    qToLittleEndian<qint16>(top, p + 8);
    qToLittleEndian<qint16>(right, p + 10);
    qToLittleEndian<qint16>(bottom, p + 12);
    qToLittleEndian<quint16>(unitsPerInch, p + 14);
    qToLittleEndian<quint32>(0, p + 16);
    // Must come last: the sum covers bytes 0 to 19, so every field has to be in place.
    qToLittleEndian<quint16>(WmfReader::checksum(p), p + 20);
    return h;
}
