#pragma once

#include "core/LineBreaks.h"

#include <QStringView>
#include <vector>

// Where the lines of a text begin and end, as LineBreaks says: LF and CR LF end a line, a
// lone CR belongs to its line. Line i covers [lineStart(i), lineEnd(i)); its break (if any)
// follows lineEnd(i). The index looks at the text it was built on (never a copy of it), so
// that text must stay as it is until the next build() or replace().
class LineIndex {
public:
    LineIndex() { clear(); }

    void clear();
    // One pass over the text.
    void build(QStringView text);
    // The text had `removed` characters at pos replaced by `inserted` characters; newText is
    // the result. Cheaper than build() for small edits of a large text.
    void replace(QStringView newText, qsizetype pos, qsizetype removed, qsizetype inserted);

    qsizetype lineCount() const { return qsizetype(starts_.size()); }
    qsizetype textLength() const { return text_.size(); }
    qsizetype lineStart(qsizetype line) const { return starts_[size_t(line)]; }
    qsizetype lineEnd(qsizetype line) const
    {
        return line + 1 < lineCount() ? LineBreaks::breakStart(text_, starts_[size_t(line) + 1] - 1) : text_.size();
    }
    qsizetype lineLength(qsizetype line) const { return lineEnd(line) - lineStart(line); }
    // The line that holds offset (0..textLength); an offset inside a CR LF belongs to the
    // line the pair ends.
    qsizetype lineOf(qsizetype offset) const;
    // The line with the most characters (the first of equals).
    qsizetype longestLine() const;

    const std::vector<qsizetype>& starts() const { return starts_; }

private:
    std::vector<qsizetype> starts_;
    QStringView text_;
};
