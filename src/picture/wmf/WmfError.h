#pragma once

#include <QString>
#include <QtGlobal>

// Why a metafile could not be read. Each has one short message for the user.
enum class WmfError {
    NotMetafile,       // neither a placeable nor a bare metafile header
    HeaderTruncated,   // the file ends inside a header
    BadHeader,         // header type or size not of a metafile
    BadBoundingBox,    // empty box or zero units per inch
    NoExtent,          // bare metafile with neither window extent nor drawing
    RecordTooShort,    // record size below three words
    RecordBeyondEnd,   // record size past the end of the file, or no record at all
    RecordTruncated,   // a record too short for its own fields or counts
    ObjectIndex,       // object index outside the table
    ObjectTableFull,   // a create with no free slot
    BadBitmap,         // device-independent bitmap that does not hold together
    BitmapTooLarge,    // bitmap over the pixel cap
    RegionTooLarge,    // region over the rectangle cap
    TooManySavedStates // SaveDC nested past the cap
};

QString wmfErrorText(WmfError error);

// Thrown inside the reader; fromBytes turns it into the picture's failure.
struct WmfFailure {
    WmfError error;
    qsizetype offset; // byte offset of the record (or header) at fault
};
