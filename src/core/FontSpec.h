#pragma once

#include <QString>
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
