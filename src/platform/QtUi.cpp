/*
 * Runs modal message boxes over the active window and switches the application-wide override
 * cursor. The two meet in busy_: a message lifts the busy pointer before the box's event loop
 * starts and puts it back once the box has closed, through the same setter that callers use.
 */
#include "platform/QtUi.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>

MsgResult QtUi::message(const QString& text, MsgIcon icon, MsgButtons buttons)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QString::fromUtf16(kAppTitle));
    box.setText(text);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    }
    // The pointer is the arrow over a message, even while a longer operation waits on it.
    const bool wasBusy = busy_;
    if (wasBusy)
        setBusyPointer(false);
    const int r = box.exec();
    if (wasBusy)
        setBusyPointer(true);
    switch (r) {
    case QMessageBox::Cancel: return MsgResult::Cancel;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    default: return MsgResult::Ok;
    }
}

void QtUi::setBusyPointer(bool busy)
{
    // Qt stacks override cursors, so two pushes would need two pops. Dropping repeats keeps at
    // most one of ours on the stack: true, true, false leaves none behind.
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
