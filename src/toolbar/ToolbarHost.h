#pragma once

#include <QString>

// What the toolbar asks of the main window. Every call comes from the GUI thread while a
// toolbar event or LayoutToolbar runs.
class ToolbarHost {
public:
    virtual ~ToolbarHost() = default;

    // Off until start-up is complete (the menu titles are off too); the toolbar is inert
    // meanwhile.
    virtual bool menusEnabled() = 0;

    // Empties the hint line and hides the strip's name label (ToolbarStrip::hideNameLabel).
    virtual void ClearHint() = 0;
    virtual QString hint() = 0;
    virtual void setHint(const QString& text) = 0;

    virtual void ShowItem(int item) = 0;

    // setTodayForm stores the format; ApplyCurrentFormat must call back
    // ToolbarStrip::showCurrentFormat(TodayForm) and then set the format menu's checks.
    virtual void setTodayForm(int format) = 0;
    virtual void ApplyCurrentFormat() = 0;

    // Preconditions of a press. format is the clipboard format number (1 text, 2 bitmap,
    // 3 metafile); a clipboard that cannot be asked answers false.
    virtual bool IsMemoryEmpty(int item) = 0;
    virtual bool ClipboardHasFormat(int format) = 0;

    // Actions of a release inside a pressed button.
    virtual void CopyToClipboard(int item) = 0;
    virtual void PasteToMemory(int item) = 0;
    virtual void DeleteItem(int item) = 0;
    // Items 12..20 run the commands of mnuPrint, mnuPrintSet, mnuPrintFont, mnuExit,
    // mnuSetTool, mnuSetWav, mnuSetFont, mnuSetOther and mnuHelpTop, in this order.
    virtual void runCommand(int item) = 0;
};
