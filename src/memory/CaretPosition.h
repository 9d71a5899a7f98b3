#pragma once

#include <QString>
#include <QStringView>

struct CaretPosition {
    qsizetype column = 0;
    qsizetype row = 0;
    bool operator==(const CaretPosition&) const = default;
};

// Column and row (from 1) of offset s in the pane's exact text. LF and CR LF break a line
// (LineBreaks); a lone CR, a tab and a full-width character are one column each.
CaretPosition caretPositionAt(QStringView text, qsizetype s);

// "    c:    r": each number right-aligned in five places; longer numbers are shown whole.
QString caretCaption(qsizetype column, qsizetype row);
