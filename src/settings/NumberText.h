#pragma once

#include <QStringView>
#include <cstdint>
#include <optional>

// Numbers stored as texts. A stored value is read by its leading number: blanks skipped, an
// optional sign, digits with at most one decimal point, up to the first other character.
// A text without such a number reads as 0; a number too long for a double reads as +-infinity.
double ReadNumber(QStringView text);

// Rounded to the nearest whole number, halves to the even neighbour; nullopt when the result
// does not fit a signed 16-bit number (or the value is not finite).
std::optional<int16_t> Rounded16(double value);

// The same into an unsigned 32-bit number, for colours (0x80000008 is the window-text colour);
// nullopt when negative after rounding or beyond 32 bits.
std::optional<uint32_t> RoundedU32(double value);

// ReadNumber then Rounded16.
inline std::optional<int16_t> ReadRounded16(QStringView text) { return Rounded16(ReadNumber(text)); }
