#include "picture/wmf/WmfReader.h"

#include "picture/wmf/WmfRecords.h"

namespace {
quint16 word(const QByteArray& d, qsizetype at)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(d.constData()) + at);
}
qint16 sword(const QByteArray& d, qsizetype at) { return static_cast<qint16>(word(d, at)); }

// Header size in words is fixed at nine; the type is memory (1) or disk (2).
bool isMetaHeader(const QByteArray& d, qsizetype at)
{
    if (d.size() - at < WmfReader::kMetaHeaderSize)
        return false;
    const quint16 type = word(d, at);
    return (type == 1 || type == 2) && word(d, at + 2) == 9;
}
} // namespace

quint16 WmfReader::checksum(const uchar* header)
{
    quint16 sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= qFromLittleEndian<quint16>(header + i * 2);
    return sum;
}

WmfHeaders WmfReader::readHeaders(const QByteArray& data)
{
    WmfHeaders h;
    if (data.size() >= 4 && qFromLittleEndian<quint32>(data.constData()) == kPlaceableKey) {
        if (data.size() < kPlaceableSize + kMetaHeaderSize)
            throw WmfFailure{WmfError::HeaderTruncated, 0};
        h.placeable = true;
        h.left = sword(data, 6);
        h.top = sword(data, 8);
        h.right = sword(data, 10);
        h.bottom = sword(data, 12);
        h.unitsPerInch = word(data, 14);
        // Many writers get the checksum wrong; it is noted, not enforced.
        h.checksumMatches =
            checksum(reinterpret_cast<const uchar*>(data.constData())) == word(data, 20);
        if (h.right <= h.left || h.bottom <= h.top || h.unitsPerInch == 0)
            throw WmfFailure{WmfError::BadBoundingBox, 0};
        h.metaOffset = kPlaceableSize;
        if (!isMetaHeader(data, h.metaOffset))
            throw WmfFailure{WmfError::BadHeader, h.metaOffset};
    } else {
        if (data.size() < kMetaHeaderSize) {
            // Too short to be anything; a metafile start that stops early is reported as such.
            const bool looksLikeStart = data.size() >= 4 && (word(data, 0) == 1 || word(data, 0) == 2)
                                        && word(data, 2) == 9;
            throw WmfFailure{looksLikeStart ? WmfError::HeaderTruncated : WmfError::NotMetafile, 0};
        }
        if (!isMetaHeader(data, 0))
            throw WmfFailure{WmfError::NotMetafile, 0};
        h.metaOffset = 0;
    }
    h.objectCount = word(data, h.metaOffset + 10);
    h.recordsOffset = h.metaOffset + kMetaHeaderSize;
    return h;
}

bool WmfRecordIterator::next(WmfRecord& record)
{
    if (done_)
        return false;
    const qsizetype left = data_.size() - at_;
    if (left < 6) {
        // Bytes that end before the first record are a cut file, not an empty picture: an
        // empty picture still has its end record. After a record, a few stray bytes are
        // not a record (some writers leave off the end record or pad the file).
        if (!started_)
            throw WmfFailure{WmfError::RecordBeyondEnd, at_};
        done_ = true;
        return false;
    }
    const auto* p = reinterpret_cast<const uchar*>(data_.constData()) + at_;
    const quint32 sizeWords = qFromLittleEndian<quint32>(p);
    const quint16 function = qFromLittleEndian<quint16>(p + 4);
    if (sizeWords < 3)
        throw WmfFailure{WmfError::RecordTooShort, at_};
    if (qint64(sizeWords) * 2 > left)
        throw WmfFailure{WmfError::RecordBeyondEnd, at_};
    started_ = true;
    record.function = function;
    record.offset = at_;
    record.params = WmfParams(p + 6, qsizetype(sizeWords) - 3, at_);
    at_ += qsizetype(sizeWords) * 2;
    if (function == Wmf::EndOfFile)
        done_ = true;
    return true;
}
