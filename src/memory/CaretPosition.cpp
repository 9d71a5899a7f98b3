#include "memory/CaretPosition.h"

#include <algorithm>

CaretPosition caretPositionAt(QStringView text, qsizetype s)
{
    s = std::clamp<qsizetype>(s, 0, text.size());
    const QStringView part = text.first(s);
    qsizetype rows = 0;
    qsizetype lineStart = 0;
    // Searching for CR alone is the vectorised path; most CRs start a CR LF.
    for (qsizetype at = part.indexOf(u'\r'); at >= 0 && at + 1 < part.size(); at = part.indexOf(u'\r', at + 1)) {
        if (part[at + 1] == u'\n') {
            ++rows;
            lineStart = at + 2;
            ++at;
        }
    }
    return {s - lineStart + 1, rows + 1};
}

QString caretCaption(qsizetype column, qsizetype row)
{
    return QStringLiteral("%1:%2").arg(column, 5).arg(row, 5);
}
