#pragma once

#include <QString>

// The help engine's command numbers, as a viewer is told them.
enum class HelpCommand : int {
    Context = 1,       // one topic by its context number
    Contents = 3,
    HelpOnHelp = 4,    // the topic on using the viewer
    PartialKey = 0x105 // the keyword list, its field preset with a key
};

// The program's online help. The engine runs on its own: a request returns once it is
// handed over, never waits for the viewer and never closes it. A missing or damaged help
// file is the engine's to tell the user about; failing to reach the engine at all throws
// PlatformError, which the caller reports like any failing step.
class HelpEngine {
public:
    virtual ~HelpEngine() = default;
    // The application's one help file, set by the main window at load; every later
    // request, from any window or dialog, opens it.
    virtual void setHelpFile(const QString& path) = 0;
    virtual void showContents() = 0;
    // An empty key opens the keyword list with an empty field, ready for typing.
    virtual void searchKeyword(const QString& key) = 0;
    virtual void showHelpOnHelp() = 0;
    // F1 and the Help buttons of windows and dialogs that have a context number.
    virtual void showContext(int context) = 0;
};
