/*
 * Turns a text offset into the caret's column and row and formats them for display.
 */
#include "memory/CaretPosition.h"

#include "core/LineBreaks.h"

#include <algorithm>

CaretPosition caretPositionAt(QStringView text, qsizetype s)
{
    // Offsets outside the text count as its nearest end.
    s = std::clamp<qsizetype>(s, 0, text.size());
    const LineBreaks::Place place = LineBreaks::placeOf(text, s);
    return {s - place.lineStart + 1, place.line + 1};
}

QString caretCaption(qsizetype column, qsizetype row)
{
    return QStringLiteral("%1:%2").arg(column, 5).arg(row, 5);
}
