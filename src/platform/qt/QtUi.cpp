#include "platform/qt/QtUi.h"

#include "platform/qt/TitleBar.h"

#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {
bool shownOnTop(const QWidget* w)
{
    return w->isVisible() && !w->isMinimized() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}
} // namespace

QWidget* QtUi::messageOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    const QWidgetList tops = QApplication::topLevelWidgets();
    const auto onTop = std::find_if(tops.begin(), tops.end(), shownOnTop);
    if (onTop != tops.end())
        return *onTop;
    return QApplication::activeWindow();
}

bool QtUi::messageStaysOnTop()
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    return std::any_of(tops.begin(), tops.end(), shownOnTop);
}

MsgResult QtUi::message(const QString& text, MsgIcon icon, MsgButtons buttons)
{
    // On the heap: the owner may be deleted while the box waits (the title window deletes
    // itself when it closes), and it takes its children with it.
    QPointer<QMessageBox> box = new QMessageBox(messageOwner());
    // A box under an always-on-top window would hide its own buttons.
    if (messageStaysOnTop())
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    const QString title = QString::fromUtf16(kAppTitle);
    box->setWindowTitle(title);
    box->setText(text);
    switch (icon) {
    case MsgIcon::None: box->setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box->setIcon(QMessageBox::Information); break;
    case MsgIcon::Exclamation: box->setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box->setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box->setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case MsgButtons::Ok: box->setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    }
    // The box sizes itself to its layout's minimum; a spacer as wide as the title bar needs
    // keeps a short message from cutting the title. Added last: setIcon rebuilds the layout.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(TitleBarWidth(title), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    // The pointer is the arrow over a message, even while a longer operation waits on it.
    const bool wasBusy = busy_;
    if (wasBusy)
        setBusyPointer(false);
    const int r = box->exec();
    const bool answered = !box.isNull();
    delete box.data();
    if (wasBusy)
        setBusyPointer(true);
    if (!answered) // gone with its owner: as if closed without an answer
        return buttons == MsgButtons::YesNo ? MsgResult::No
               : buttons == MsgButtons::OkCancel ? MsgResult::Cancel : MsgResult::Ok;
    switch (r) {
    case QMessageBox::Cancel: return MsgResult::Cancel;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    default: return MsgResult::Ok;
    }
}

// Holds the busy pointer back until one of the program's windows is on screen: before that
// it cannot be seen over any of them, and loading it (the theme's animated pointer is a file
// of some megabytes) would only hold up the first window.
class QtUi::PointerGate : public QObject {
public:
    explicit PointerGate(QtUi& ui) : ui_(ui) {}
    static bool anyWindowOnScreen()
    {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        return std::any_of(windows.cbegin(), windows.cend(), [](const QWindow* w) { return w->isExposed(); });
    }
    void waitForAWindow()
    {
        if (!waiting_) {
            waiting_ = true;
            qApp->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Expose && o->isWindowType() && static_cast<QWindow*>(o)->isExposed()) {
            qApp->removeEventFilter(this);
            waiting_ = false;
            // After the window's first paint, which this event brings.
            QTimer::singleShot(0, this, [this] { ui_.applyPointer(); });
        }
        return false;
    }

private:
    QtUi& ui_;
    bool waiting_ = false;
};

QtUi::QtUi() : gate_(std::make_unique<PointerGate>(*this)) {}

QtUi::QtUi(WindowPlacement& placement) : QtUi() { placement_ = &placement; }

QtUi::~QtUi()
{
    if (overridden_)
        QApplication::restoreOverrideCursor();
}

void QtUi::setBusyPointer(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy && !overridden_ && !PointerGate::anyWindowOnScreen())
        gate_->waitForAWindow();
    else
        applyPointer();
}

void QtUi::applyPointer()
{
    if (busy_ == overridden_)
        return;
    overridden_ = busy_;
    if (busy_)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
