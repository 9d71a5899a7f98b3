#pragma once

#include "platform/Ui.h"
#include "platform/qt/QtWindowPlacement.h"

#include <memory>

class QWidget;

// Message boxes through QMessageBox, the pointer through the application's override cursor.
// Windows are placed by placement (by default where asked).
class QtUi : public Ui {
public:
    QtUi();
    explicit QtUi(WindowPlacement& placement);
    ~QtUi() override;
    QtUi(const QtUi&) = delete;
    QtUi& operator=(const QtUi&) = delete;

    MsgResult message(const QString& text, MsgIcon icon, MsgButtons buttons) override;
    void setBusyPointer(bool busy) override;
    WindowPlacement& placement() override { return *placement_; }

    // The window a message box belongs to: a running modal dialog, else a window that stays
    // on top of the others (the title window at start-up), else the active window.
    static QWidget* messageOwner();
    // Whether the busy pointer is in force over the program's windows (it waits for the first
    // of them to be on screen).
    bool busyPointerShown() const { return overridden_; }
    // Whether a message box must stay on top itself: one of our shown windows does, and a box
    // below it could not be seen or answered.
    static bool messageStaysOnTop();

private:
    class PointerGate;
    void applyPointer();

    bool busy_ = false;       // asked for
    bool overridden_ = false; // in force
    std::unique_ptr<PointerGate> gate_;
    ClientPlacement clientPlacement_;
    WindowPlacement* placement_ = &clientPlacement_;
};
