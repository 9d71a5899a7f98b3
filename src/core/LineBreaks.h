#pragma once

#include <QStringView>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Calls block(base, mask) for each run of up to sixteen code units from base that holds an
// LF of [from, to), bit k of mask standing for base + k; stops when block returns false.
// Texts run to tens of megabytes, and most runs hold no LF at all.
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

// Calls f(lf) for each LF in [from, to), in order.
template <class F>
void forEachLf(QStringView t, qsizetype from, qsizetype to, F&& f)
{
    scanLf(t, from, to, [&](qsizetype base, unsigned mask) {
        for (; mask; mask &= mask - 1)
            f(base + __builtin_ctz(mask));
        return true;
    });
}

// The first LF in [from, to), or -1.
qsizetype findLf(QStringView t, qsizetype from, qsizetype to);

struct Place {
    qsizetype line = 0;      // from 0: the breaks in the first s characters
    qsizetype lineStart = 0; // where that line begins
};
// The line offset s lies on; an offset between CR and LF is still on the line they end.
Place placeOf(QStringView t, qsizetype s);

} // namespace LineBreaks
