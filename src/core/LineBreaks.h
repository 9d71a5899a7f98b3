#pragma once

#include <QStringView>
#include <vector>

// What ends a line of the shown text, for all that reads it by lines: the text pane, the
// caret indicator and printing. Programs here end lines with LF, Windows ones with CR LF;
// both end a line, and the CR of a CR LF is part of its break. A lone CR is a character of
// its line. The text itself is never converted: these only say where its lines lie.
namespace LineBreaks {

// Every break ends with its LF: the break whose LF is at lf starts here (at its CR, if any).
inline qsizetype breakStart(QStringView t, qsizetype lf)
{
    return lf > 0 && t[lf - 1] == u'\r' ? lf - 1 : lf;
}

// The offset after the break that begins at i (a CR LF or an LF).
inline qsizetype breakEnd(QStringView t, qsizetype i)
{
    return t[i] == u'\r' ? i + 2 : i + 1;
}

// The character at i belongs to a break: an LF, or the CR of a CR LF.
inline bool isBreakChar(QStringView t, qsizetype i)
{
    return t[i] == u'\n' || (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n');
}

// Offset p lies between the CR and the LF of one break.
inline bool insidePair(QStringView t, qsizetype p)
{
    return p > 0 && p < t.size() && t[p - 1] == u'\r' && t[p] == u'\n';
}

// The first LF in [from, to), or -1.
qsizetype findLf(QStringView t, qsizetype from, qsizetype to);

// Appends the start of the next line (the offset after it) for each LF in [from, to).
void appendLineStarts(QStringView t, qsizetype from, qsizetype to, std::vector<qsizetype>& out);

struct Place {
    qsizetype line = 0;      // from 0: the breaks in the first s characters
    qsizetype lineStart = 0; // where that line begins
};
// The line offset s lies on; an offset between CR and LF is still on the line they end.
Place placeOf(QStringView t, qsizetype s);

} // namespace LineBreaks
