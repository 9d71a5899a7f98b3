#include "memory/textpane/LineIndex.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void LineIndex::clear()
{
    starts_.assign(1, 0);
    length_ = 0;
}

void LineIndex::scanBreaks(QStringView text, qsizetype from, qsizetype to, std::vector<qsizetype>& out)
{
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    to = std::min(to, n);
    qsizetype i = std::max<qsizetype>(from, 0);
    auto check = [&](qsizetype cr) {
        if (cr + 1 < n && s[cr + 1] == u'\n')
            out.push_back(cr + 2);
    };
#if defined(__SSE2__)
    // Sixteen code units a round; most rounds hold no CR at all.
    const __m128i cr = _mm_set1_epi16(0x0d);
    for (; i + 16 <= to; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
        __m128i m = _mm_packs_epi16(_mm_cmpeq_epi16(a, cr), _mm_cmpeq_epi16(b, cr));
        unsigned mask = unsigned(_mm_movemask_epi8(m));
        while (mask) {
            check(i + __builtin_ctz(mask));
            mask &= mask - 1;
        }
    }
#endif
    for (; i < to; ++i)
        if (s[i] == u'\r')
            check(i);
}

void LineIndex::build(QStringView text)
{
    starts_.clear();
    starts_.push_back(0);
    length_ = text.size();
    scanBreaks(text, 0, length_, starts_);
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
    // Rescan from the start of the line before the edit: a CR just before pos may now meet
    // an LF, and so may the last inserted character and the first one after the edit.
    qsizetype first = std::max<qsizetype>(lineOf(pos) - 1, 0);
    const qsizetype from = starts_[size_t(first)];
    // Old breaks whose CR lies at or after the old end survive unchanged, only shifted.
    auto keep = std::lower_bound(starts_.begin() + first + 1, starts_.end(), oldEnd + 2);
    std::vector<qsizetype> tail(keep, starts_.end());
    starts_.resize(size_t(first) + 1);
    scanBreaks(newText, from, pos + inserted, starts_);
    starts_.reserve(starts_.size() + tail.size());
    for (qsizetype s : tail)
        starts_.push_back(s + delta);
    length_ = newText.size();
}
