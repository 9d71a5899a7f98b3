#include "memory/textpane/LineIndex.h"

#include "core/LineBreaks.h"

#include <algorithm>

void LineIndex::clear()
{
    starts_.assign(1, 0);
    length_ = 0;
}

void LineIndex::scan(QStringView text, qsizetype from, qsizetype to)
{
    LineBreaks::forEachLf(text, from, to, [&](qsizetype lf) {
        starts_.push_back((lf + 1) << 1 | qsizetype(LineBreaks::breakStart(text, lf) != lf));
    });
}

void LineIndex::build(QStringView text)
{
    starts_.assign(1, 0);
    length_ = text.size();
    scan(text, 0, length_);
}

qsizetype LineIndex::lineOf(qsizetype offset) const
{
    // The first line starting after offset, whatever its low bit.
    auto it = std::upper_bound(starts_.begin(), starts_.end(), offset << 1 | 1);
    return qsizetype(it - starts_.begin()) - 1;
}

qsizetype LineIndex::longestLine() const
{
    qsizetype best = 0, bestLen = -1;
    const qsizetype n = lineCount();
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype len = lineLength(i);
        if (len > bestLen) {
            bestLen = len;
            best = i;
        }
    }
    return best;
}

void LineIndex::replace(QStringView newText, qsizetype pos, qsizetype removed, qsizetype inserted)
{
    const qsizetype oldEnd = pos + removed;
    const qsizetype delta = inserted - removed;
    // A line is known by the LF that ends the one before it. The lines starting up to pos
    // (their LF before the edit) stay; of the inserted part every LF is new; those whose LF
    // lay at or after the old end only move, but the first of them may have gained or lost
    // the CR before its LF when that LF stood right at the old end.
    const auto head = std::upper_bound(starts_.begin(), starts_.end(), pos << 1 | 1);
    const auto keep = std::lower_bound(head, starts_.end(), (oldEnd + 1) << 1);
    std::vector<qsizetype> tail(keep, starts_.end());
    starts_.erase(head, starts_.end());
    scan(newText, pos, pos + inserted);
    starts_.reserve(starts_.size() + tail.size());
    for (qsizetype s : tail)
        starts_.push_back(s + 2 * delta);
    if (!tail.empty()) {
        qsizetype& first = starts_[starts_.size() - tail.size()];
        const qsizetype lf = (first >> 1) - 1;
        if (lf == pos + inserted)
            first = (first & ~qsizetype(1)) | qsizetype(LineBreaks::breakStart(newText, lf) != lf);
    }
    length_ = newText.size();
}
