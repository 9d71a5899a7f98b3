#pragma once

#include "QtValuePrinters.h"
#include "core/AppState.h"
#include "settings/Settings.h"

// An order from its ToolBar text form ("0,1,98,99"); places no piece reaches are 99.
inline ToolbarOrder orderFrom(const QString& text)
{
    ToolbarOrder o;
    o.fill(kOrderEnd);
    const QStringList parts = text.split(u',');
    for (int p = 0; p < parts.size() && p < kToolbarOrderSize; ++p)
        o[p] = int16_t(parts[p].toInt());
    return o;
}
