#pragma once

#include "core/FontSpec.h"
#include "core/Options.h"
#include "core/SoundEventTable.h"
#include "core/ToolTables.h"
#include "core/ToolbarOrder.h"
#include "core/MemoryBank.h"
#include "platform/Folders.h"

#include <QString>
#include <array>
#include <cstdint>

// Program state that the main window owns, handed to whoever needs it.
struct AppState {
    MemoryBank bank;
    int16_t TodayForm = 0; // current ClipFormat

    bool ToolbarSwitch = true;
    bool StatusBarSwitch = true;
    bool SoundSwitch = true;

    Options options;
    FontSpec displayFont;
    FontSpec printFont;
    ToolbarOrder toolbarOrder{};
    SoundEventTable soundEvents = DefaultSoundEvents();
    ToolTexts ToolNames = DefaultToolNames();
    ToolTexts ToolHints = DefaultToolHints();
    Folders folders;

    ClipFormat currentFormat() const { return static_cast<ClipFormat>(TodayForm); }
};
