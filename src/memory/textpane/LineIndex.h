#pragma once

#include <QStringView>
#include <vector>

// Where the lines of a text begin. Only CR LF ends a line; a lone CR or LF belongs to its
// line. Line i covers [lineStart(i), lineEnd(i)); its CR LF (if any) follows lineEnd(i).
class LineIndex {
public:
    LineIndex() { clear(); }

    void clear();
    // One pass over the text; nothing of the text is copied.
    void build(QStringView text);
    // The text had `removed` characters at pos replaced by `inserted` characters; newText is
    // the result. Cheaper than build() for small edits of a large text.
    void replace(QStringView newText, qsizetype pos, qsizetype removed, qsizetype inserted);

    qsizetype lineCount() const { return qsizetype(starts_.size()); }
    qsizetype textLength() const { return length_; }
    qsizetype lineStart(qsizetype line) const { return starts_[size_t(line)]; }
    qsizetype lineEnd(qsizetype line) const
    {
        return line + 1 < lineCount() ? starts_[size_t(line) + 1] - 2 : length_;
    }
    qsizetype lineLength(qsizetype line) const { return lineEnd(line) - lineStart(line); }
    // The line that holds offset (0..textLength); an offset inside a CR LF belongs to the
    // line the pair ends.
    qsizetype lineOf(qsizetype offset) const;
    // The line with the most characters (the first of equals).
    qsizetype longestLine() const;

    const std::vector<qsizetype>& starts() const { return starts_; }

    // Appends to out the offset after each CR LF whose CR lies in [from, to).
    static void scanBreaks(QStringView text, qsizetype from, qsizetype to, std::vector<qsizetype>& out);

private:
    std::vector<qsizetype> starts_;
    qsizetype length_ = 0;
};
