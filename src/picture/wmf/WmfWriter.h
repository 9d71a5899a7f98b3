#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace WmfWriter {
// The 22-byte placeable header for a bounding box in metafile units, with its checksum.
QByteArray placeableHeader(qint16 left, qint16 top, qint16 right, qint16 bottom, quint16 unitsPerInch);
} // namespace WmfWriter
