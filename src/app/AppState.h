/*
 * Gathers the switches, options, fonts, tool texts and memories in one object. Commands and
 * dialogs work on it by reference, so a change made through one is what the next one reads.
 */
#pragma once

#include "memory/MemoryBank.h"
#include "platform/Folders.h"
#include "settings/FontSpec.h"
#include "settings/Options.h"
#include "sound/SoundEventTable.h"
#include "toolbar/ToolbarOrder.h"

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
    SoundEventTable soundEvents;
    std::array<QString, kItemCount> ToolNames;
    std::array<QString, kItemCount> ToolHints;
    Folders folders;

    // The cast checks nothing, so TodayForm must already hold a ClipFormat value.
    ClipFormat currentFormat() const { return static_cast<ClipFormat>(TodayForm); }
};
