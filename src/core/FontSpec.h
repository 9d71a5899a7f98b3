#pragma once

#include "platform/FontFields.h"

#include <QString>
#include <cmath>
#include <cstdint>

// System colour "window text", as stored.
inline constexpr uint32_t kColorWindowText = 0x80000008u;

struct FontSpec {
    QString name;
    int16_t size = 9;
    bool bold = false;
    bool italic = false;
    bool strikethru = false;
    bool underline = false;
    uint32_t color = kColorWindowText; // red in the low byte, or a system colour (0x80000000 | index)

    bool operator==(const FontSpec&) const = default;
};

// Whole points from a dialog's size, halves to the even neighbour (10.5 -> 10, 11.5 -> 12),
// kept within what the record can hold.
inline int16_t WholePoints(double size)
{
    if (!(size >= 1))
        return 1;
    if (size >= 32767)
        return 32767;
    return int16_t(std::nearbyint(size)); // the default rounding mode is to nearest, ties to even
}

inline FontFields toFontFields(const FontSpec& f)
{
    return {f.name, double(f.size), f.bold, f.italic, f.strikethru, f.underline, f.color};
}

inline FontSpec toFontSpec(const FontFields& f)
{
    return {f.name, WholePoints(f.size), f.bold, f.italic, f.strikethru, f.underline, f.color};
}
