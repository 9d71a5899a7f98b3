#include "core/LineBreaks.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Calls block(base, mask) for each run of up to sixteen code units from base that holds an
// LF, bit k of mask standing for base + k; stops when block returns false. Texts run to tens
// of megabytes, and most runs hold no LF at all.
template <class Block>
void scanLf(QStringView t, qsizetype from, qsizetype to, Block&& block)
{
    const char16_t* s = t.utf16();
    qsizetype i = std::max<qsizetype>(from, 0);
    to = std::min(to, t.size());
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(0x0a);
    for (; i + 16 <= to; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(a, lf), _mm_cmpeq_epi16(b, lf))));
        if (mask && !block(i, mask))
            return;
    }
#endif
    for (; i < to; i += 16) {
        const qsizetype n = std::min<qsizetype>(16, to - i);
        unsigned mask = 0;
        for (qsizetype k = 0; k < n; ++k)
            if (s[i + k] == u'\n')
                mask |= 1u << k;
        if (mask && !block(i, mask))
            return;
    }
}

} // namespace

namespace LineBreaks {

qsizetype findLf(QStringView t, qsizetype from, qsizetype to)
{
    qsizetype found = -1;
    scanLf(t, from, to, [&](qsizetype base, unsigned mask) {
        found = base + __builtin_ctz(mask);
        return false;
    });
    return found;
}

void appendLineStarts(QStringView t, qsizetype from, qsizetype to, std::vector<qsizetype>& out)
{
    scanLf(t, from, to, [&](qsizetype base, unsigned mask) {
        for (; mask; mask &= mask - 1)
            out.push_back(base + __builtin_ctz(mask) + 1);
        return true;
    });
}

Place placeOf(QStringView t, qsizetype s)
{
    Place p;
    scanLf(t, 0, std::clamp<qsizetype>(s, 0, t.size()), [&](qsizetype base, unsigned mask) {
        p.line += __builtin_popcount(mask);
        p.lineStart = base + (31 - __builtin_clz(mask)) + 1;
        return true;
    });
    return p;
}

} // namespace LineBreaks
