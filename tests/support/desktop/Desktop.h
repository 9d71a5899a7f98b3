#pragma once

// The desktop as the end-to-end and process tests drive it from outside the program: the
// window manager, the windows it shows, real input, the screen, and another program on the
// clipboard. One implementation a window system (x11/, wayland/), chosen when the test is built
// (pastrel_add_test's WINDOW_SYSTEM); Current() is the one the test was built with.
//
// Window ids are the implementation's own, as text; a test only hands them back.
#include <QByteArray>
#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace desktop {

// Another program on the clipboard: it offers data there and reads what the owner offers.
// The test's event loop keeps running while it works, since the test may be the owner it asks.
class ClipboardProgram {
public:
    virtual ~ClipboardProgram() = default;
    // Offers data under one target until another owner takes it; returns once it owns the
    // clipboard, answers for the target, and the test's own application has heard of it.
    virtual void offer(const QByteArray& data, const QString& target = QStringLiteral("UTF8_STRING")) = 0;
    // The owner's data for a target; exitCode gets non-zero when it sent none.
    virtual QByteArray read(const QString& target = QStringLiteral("UTF8_STRING"), int* exitCode = nullptr) = 0;
    // The targets the owner lists, none when there is no owner or it does not answer.
    virtual QStringList targets() = 0;
    // Who owns the clipboard now, asked of the display server; 0 for nobody.
    virtual quint64 owner() = 0;
};

// What a window says it is; Other for none of these.
enum class WindowKind { Normal, Dialog, Splash, Other };

class Desktop {
public:
    virtual ~Desktop() = default;

    // Why the desktop cannot be driven in this process ("" when it can).
    virtual QString missing() const = 0;
    // The QT_QPA_PLATFORM the program is started with on it.
    virtual QString qtPlatform() const = 0;

    // A window manager (stacking, frames, focus): the one already running, or one started with
    // its state under stateDir (and HOME at home, if given) so nothing of the user's is read.
    // "" once one manages the screen, else what went wrong. stopWindowManager() ends the one
    // started here.
    virtual QString startWindowManager(const QString& stateDir, const QString& home = {}) = 0;
    virtual void stopWindowManager() = 0;

    // Shown windows of a process, optionally only those whose title matches the pattern.
    virtual QStringList windowsOf(qint64 pid, const QString& titlePattern = {}) = 0;
    // Shown windows of any process whose title matches.
    virtual QStringList windowsTitled(const QString& titlePattern) = 0;
    virtual QString titleOf(const QString& id) = 0;
    virtual qint64 pidOf(const QString& id) = 0;
    virtual WindowKind kindOf(const QString& id) = 0;
    // Managed and shown by the window manager (not only mapped for a moment).
    virtual bool isManaged(const QString& id) = 0;
    // The window's own area on the screen, without the frame; the frame the window manager
    // put around it (null without one).
    virtual QRect geometryOf(const QString& id) = 0;
    virtual QMargins frameOf(const QString& id) = 0;
    // Where the window manager's close box of the window is, nothing without a title bar.
    virtual std::optional<QPoint> closeBoxOf(const QString& id) = 0;
    // Shown windows in stacking order, bottom first.
    virtual QStringList stacking() = 0;
    // The window the pointer finds at a point is id or one inside it (the frame holds it);
    // moves the pointer there.
    virtual bool isUnder(QPoint at, const QString& id) = 0;
    virtual QString activeWindow() = 0;

    // Makes the window the active one, as a user's click on it does; false when it does not.
    virtual bool activate(const QString& id) = 0;
    // Keys by name ("alt+c", "Return") or typed text to the window once it is active.
    virtual bool keys(const QString& id, const QStringList& keyNames) = 0;
    virtual bool type(const QString& id, const QString& text) = 0;
    // Keys to the window given the input focus directly, with no window manager involved,
    // delayMs between them.
    virtual bool keysToFocus(const QString& id, const QStringList& keyNames, int delayMs = 12) = 0;
    virtual void movePointer(QPoint to) = 0;
    // A click where the pointer is: 1 left, 2 middle, 3 right.
    virtual void pressButton(int button) = 0;

    // What the screen shows there, as the user sees it (other windows on top included).
    virtual QImage grab(const QRect& r) = 0;

    virtual std::unique_ptr<ClipboardProgram> clipboardProgram() = 0;

    // A program the test starts on this desktop runs as the user the desktop's clients run as
    // (a compositor may refuse root); handOver() first makes the folder tree at root that
    // user's. Where that is ourselves, as on X11, both are the plain start.
    virtual void start(QProcess& p, const QString& program, const QStringList& args) { p.start(program, args); }
    virtual void handOver(const QString& root) { (void)root; }

    // Built on the above, the same on every window system.
    QImage grabWindow(const QString& id) { return grab(geometryOf(id)); }
    // The pointer out of the way, so no hover hint or preview changes what a window shows.
    void parkPointer() { movePointer(QPoint(1279, 1023)); }
    // A real click: the program learns where the pointer is before the press, as after a
    // user's movement.
    void click(QPoint at, int button);
    // Where a picture (a toolbar glyph) shows in the top rows of a window, waited for: the
    // centre of its first match on the screen, so that a move of the window or another font
    // moves the clicks along; nothing when it does not show within ms.
    std::optional<QPoint> waitForPicture(const QString& id, const QImage& picture, int rows, int ms = 10000);
    // The first shown, managed window of pid whose title matches, waited for.
    std::optional<QString> waitForWindow(qint64 pid, const QString& titlePattern, int ms = 30000);
    // What a process that should have ended is doing, for a failure message: its shown
    // windows, the active one, and each thread's state and kernel wait (and stacks when gdb is
    // there), so a close that never arrived is told apart from an exit that hangs.
    QString describeProcess(qint64 pid);

protected:
    // Asks until the window is the active one, since a busy window manager or compositor may
    // miss the first request; false when asking fails or it never becomes active.
    bool activateBy(const QString& id, const std::function<bool()>& ask);
};

// The implementation the test was built with.
Desktop& Current();

} // namespace desktop

// Skips the test where this process cannot drive the desktop.
#define PASTREL_SKIP_WITHOUT_DESKTOP()                                                                       \
    do {                                                                                                     \
        if (const QString why_ = desktop::Current().missing(); !why_.isEmpty())                              \
            GTEST_SKIP() << why_.toStdString();                                                              \
    } while (0)
