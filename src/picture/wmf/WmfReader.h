#pragma once

#include "picture/wmf/WmfError.h"

#include <QByteArray>
#include <QtEndian>

// Bounded reads from the bytes of one record's parameters. Every read is checked against
// the record, so a short or lying record can never make us read past it.
class WmfParams {
public:
    WmfParams() = default;
    WmfParams(const uchar* data, qsizetype words, qsizetype recordOffset)
        : data_(data), words_(words), offset_(recordOffset) {}

    qsizetype words() const { return words_; }
    qsizetype bytes() const { return words_ * 2; }
    const uchar* data() const { return data_; }
    qsizetype offset() const { return offset_; }

    [[noreturn]] void fail(WmfError error) const { throw WmfFailure{error, offset_}; }
    // The record must hold at least this many parameter words.
    void need(qsizetype words) const
    {
        if (words < 0 || words > words_)
            fail(WmfError::RecordTruncated);
    }

    quint16 u16(qsizetype word) const
    {
        need(word + 1);
        return qFromLittleEndian<quint16>(data_ + word * 2);
    }
    qint16 s16(qsizetype word) const { return static_cast<qint16>(u16(word)); }
    quint32 u32(qsizetype word) const { return u16(word) | (quint32(u16(word + 1)) << 16); }
    quint8 u8(qsizetype byte) const
    {
        if (byte < 0 || byte >= bytes())
            fail(WmfError::RecordTruncated);
        return data_[byte];
    }

private:
    const uchar* data_ = nullptr;
    qsizetype words_ = 0;
    qsizetype offset_ = 0;
};

struct WmfRecord {
    quint16 function = 0;
    WmfParams params;
    qsizetype offset = 0;
};

// What the two headers say.
struct WmfHeaders {
    bool placeable = false;
    bool checksumMatches = true;
    qint16 left = 0, top = 0, right = 0, bottom = 0; // placeable bounding box
    quint16 unitsPerInch = 0;
    qsizetype metaOffset = 0;    // start of the metafile header
    qsizetype recordsOffset = 0; // first record
    quint16 objectCount = 0;     // size of the object table
};

namespace WmfReader {
constexpr quint32 kPlaceableKey = 0x9AC6CDD7u;
constexpr qsizetype kPlaceableSize = 22;
constexpr qsizetype kMetaHeaderSize = 18;

// Reads the placeable header (when the key is there) and the metafile header.
// Throws WmfFailure. The metafile header's file size field is not used.
WmfHeaders readHeaders(const QByteArray& data);
// XOR of the first ten words of a placeable header.
quint16 checksum(const uchar* header);
} // namespace WmfReader

// Walks the records from the first one to the end-of-file record. Sizes are checked against
// the bytes left before a record is handed out.
class WmfRecordIterator {
public:
    WmfRecordIterator(const QByteArray& data, qsizetype recordsOffset)
        : data_(data), at_(recordsOffset) {}
    // False at the end-of-file record or when the bytes end between records. Throws when
    // they end before the first record, whatever the header's size field says.
    bool next(WmfRecord& record);
    qsizetype position() const { return at_; }

private:
    const QByteArray& data_;
    qsizetype at_;
    bool done_ = false;
    bool started_ = false; // a whole record was handed out
};
