#pragma once

#include <QStringView>
#include <vector>

// Where the lines of a text begin and end, as LineBreaks says: LF and CR LF end a line, a
// lone CR belongs to its line. Line i covers [lineStart(i), lineEnd(i)); its break (if any)
// follows lineEnd(i). Nothing of the text is kept: each line start carries whether the break
// before it was a CR LF, so no question here reads the text again.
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
    qsizetype textLength() const { return length_; }
    qsizetype lineStart(qsizetype line) const { return starts_[size_t(line)] >> 1; }
    qsizetype lineEnd(qsizetype line) const
    {
        if (line + 1 >= lineCount())
            return length_;
        const qsizetype next = starts_[size_t(line) + 1];
        return (next >> 1) - 1 - (next & 1);
    }
    qsizetype lineLength(qsizetype line) const { return lineEnd(line) - lineStart(line); }
    // The line that holds offset (0..textLength); an offset inside a CR LF belongs to the
    // line the pair ends.
    qsizetype lineOf(qsizetype offset) const;
    // The line with the most characters (the first of equals).
    qsizetype longestLine() const;

private:
    // Appends the line after each LF of [from, to).
    void scan(QStringView text, qsizetype from, qsizetype to);

    // Per line: its start shifted left by one, and in the low bit whether the break before
    // it is a CR LF.
    std::vector<qsizetype> starts_;
    qsizetype length_ = 0;
};
