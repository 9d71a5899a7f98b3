#pragma once

#include "platform/Ui.h"

class QWidget;

// Message boxes through QMessageBox, the pointer through the application's override cursor.
class QtUi : public Ui {
public:
    MsgResult message(const QString& text, MsgIcon icon, MsgButtons buttons) override;
    void setBusyPointer(bool busy) override;

    // The window a message box belongs to: a running modal dialog, else a window that stays
    // on top of the others (the title window at start-up), else the active window.
    static QWidget* messageOwner();
    // Whether a message box must stay on top itself: one of our shown windows does, and a box
    // below it could not be seen or answered.
    static bool messageStaysOnTop();
    // The narrowest box whose title bar shows the whole title: the title in the title bar's
    // (bold) font and the title bar's icon and buttons.
    static int titleBarWidth(const QString& title);

private:
    bool busy_ = false;
};
