#include "memory/textpane/LineIndex.h"

#include <algorithm>

void LineIndex::clear()
{
    starts_.assign(1, 0);
    text_ = {};
}

void LineIndex::build(QStringView text)
{
    starts_.clear();
    starts_.push_back(0);
    text_ = text;
    LineBreaks::appendLineStarts(text, 0, text.size(), starts_);
}

qsizetype LineIndex::lineOf(qsizetype offset) const
{
    auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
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
    // A line is known by the LF that ends the one before it; whether a CR stands before that
    // LF is read from the text when asked. So only the LFs of the inserted part are new: the
    // lines starting up to pos (their LF before the edit) stay, those whose LF lay at or after
    // the old end only move.
    const auto head = std::upper_bound(starts_.begin(), starts_.end(), pos);
    const auto keep = std::lower_bound(head, starts_.end(), oldEnd + 1);
    std::vector<qsizetype> tail(keep, starts_.end());
    starts_.erase(head, starts_.end());
    text_ = newText;
    LineBreaks::appendLineStarts(newText, pos, pos + inserted, starts_);
    starts_.reserve(starts_.size() + tail.size());
    for (qsizetype s : tail)
        starts_.push_back(s + delta);
}
