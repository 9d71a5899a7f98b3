#pragma once

#include "app/Command.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;
struct AppState;
struct Platform;
class MemoryCommands;
class MemoryViewer;

// What the commands need of the main window itself.
class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;
    virtual QWidget* dialogParent() = 0;
    // The toolbar's format buttons and the format menu's checks follow TodayForm.
    virtual void ApplyCurrentFormat() = 0;
    // Shows or hides the toolbar strip and the status bar as their switches say.
    virtual void applySwitches() = 0;
    // After the toolbar's order changed.
    virtual void relayoutToolbar() = 0;
    // Lays the status bar out again (the caret indicator follows Cyaret at once).
    virtual void LayoutStatusBar() = 0;
    virtual void closeWindow() = 0;
    // The text pane's exact text, as printing reads it.
    virtual QString paneText() = 0;
    // Puts the display font on the text pane and its colour on the caret indicator.
    virtual void applyDisplayFont() = 0;
};

// Runs a command: the one place that says what each menu command and toolbar command
// button does.
class CommandRouter {
public:
    // helpHook: where windows opened from here report a help request (tests watch it).
    CommandRouter(AppState& state, Platform& platform, MemoryCommands& commands, MemoryViewer& viewer,
                  MainWindowPort& window, const std::function<void(int)>& helpHook);

    void run(Command command);
    // The check mark of a command's menu entry; none for entries without one.
    std::optional<bool> checked(Command command) const;

    // F1 or a Help button in a window with a context number: that topic of the help file.
    void showContextHelp(int context);

private:
    void openToolbarSettings();
    void openSoundSettings();
    void runPrintCommand(CommandId id);
    void openOtherSettings();
    void openAbout();
    // A help request under the skip-and-report rule.
    template <class F>
    void help(F&& request);

    AppState& state_;
    Platform& platform_;
    MemoryCommands& commands_;
    MemoryViewer& viewer_;
    MainWindowPort& window_;
    const std::function<void(int)>& helpHook_;
};
