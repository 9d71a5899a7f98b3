#pragma once

#include "core/Item.h"

#include <array>
#include <cstdint>

// Up to 61 entries: 0..20 a button's ItemIndex, 98 a separator, 99 the end of the list.
inline constexpr int kToolbarOrderSize = 61;
inline constexpr int16_t kOrderSeparator = 98;
inline constexpr int16_t kOrderEnd = 99;
using ToolbarOrder = std::array<int16_t, kToolbarOrderSize>;
