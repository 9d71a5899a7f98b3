#pragma once

// Every menu command and toolbar command button is one of these, run by CommandRouter.
enum class CommandId {
    SetFormat,      // arg: the ClipFormat
    ShowClipboard,  // the clipboard in the current format
    ShowMemory,     // arg: memory 1..9 of the current format
    Print,
    PrintSetup,
    PrintFont,
    Exit,
    CutMemory,      // arg: memory 1..9
    CopySelection,
    CopyMemory,     // arg: memory 1..9
    PasteMemory,    // arg: memory 1..9
    DeleteAll,
    DeleteMemory,   // arg: memory 1..9
    ClearClipboard,
    ToggleToolbar,
    ToggleStatusBar,
    ToggleSound,
    ToolbarSettings,
    SoundSettings,
    DisplayFont,
    OtherSettings,
    HelpContents,
    HelpKeyword,
    HelpOnHelp,
    About,
};

struct Command {
    CommandId id;
    int arg = 0;
    bool operator==(const Command&) const = default;
};
