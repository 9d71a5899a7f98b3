#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// Up to 61 entries: 0..20 a button's ItemIndex, 98 a separator, 99 the end of the list.
inline constexpr int kToolbarOrderSize = 61;
inline constexpr int16_t kOrderSeparator = 98;
inline constexpr int16_t kOrderEnd = 99;
using ToolbarOrder = std::array<int16_t, kToolbarOrderSize>;

inline constexpr int kItemCount = 21; // ItemIndex 0..20

// The ToolBar setting's text: the entries up to and including the first 99, joined by
// commas ("99" for an empty toolbar; all 61 entries when no 99 comes).
inline QString ToolbarOrderText(const ToolbarOrder& order)
{
    QStringList parts;
    for (const int16_t e : order) {
        parts << QString::number(e);
        if (e == kOrderEnd)
            break;
    }
    return parts.join(u',');
}
