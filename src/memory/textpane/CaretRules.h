#pragma once

#include <QStringView>
#include <utility>

// Where the caret may stand in the exact text and how it moves by characters and words.
// The caret never stands between the CR and the LF of a pair, nor inside a surrogate pair;
// line breaks are those of LineBreaks.
namespace CaretRules {

bool isStop(QStringView text, qsizetype pos);
// pos clamped to the text and moved off a forbidden place (forward or back).
qsizetype snap(QStringView text, qsizetype pos, bool forward);
// One character on: a CR LF pair and a surrogate pair count as one.
qsizetype next(QStringView text, qsizetype pos);
qsizetype previous(QStringView text, qsizetype pos);
// Ctrl+Right: past the word (or run of marks) at pos and the blanks after it; from the end
// of a line, to the start of the next.
qsizetype nextWord(QStringView text, qsizetype pos);
// Ctrl+Left: back over blanks, then to the start of the word before; from the start of a
// line, to the end of the one before.
qsizetype previousWord(QStringView text, qsizetype pos);
// The word a double click at pos selects: [first, second).
std::pair<qsizetype, qsizetype> wordAt(QStringView text, qsizetype pos);

} // namespace CaretRules
