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
    // The clipboard's content is not known: the kept clipboard waits to be put back (a
    // compositor that lets the program set it only after its first input). The view shows it
    // empty and nothing is stored from it meanwhile.
    bool ClipboardUnknown = false;

    ClipFormat currentFormat() const { return static_cast<ClipFormat>(TodayForm); }
};
