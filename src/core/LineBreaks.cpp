/*
 * Finds LFs through scanLf, whose callback returns false to stop at the first hit or true to go
 * on.
 */
#include "core/LineBreaks.h"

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

Place placeOf(QStringView t, qsizetype s)
{
    Place p;
    scanLf(t, 0, std::clamp<qsizetype>(s, 0, t.size()), [&](qsizetype base, unsigned mask) {
        p.line += __builtin_popcount(mask);
        // The highest set bit is the latest LF: base 16 with mask 0b101 gives lineStart 19.
        p.lineStart = base + (31 - __builtin_clz(mask)) + 1;
        return true;
    });
    return p;
}

} // namespace LineBreaks
