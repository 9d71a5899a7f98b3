#pragma once

#include "platform/Ui.h"

// Message boxes through QMessageBox, the pointer through the application's override cursor.
class QtUi : public Ui {
public:
    MsgResult message(const QString& text, MsgIcon icon, MsgButtons buttons) override;
    void setBusyPointer(bool busy) override;

private:
    bool busy_ = false;
};
