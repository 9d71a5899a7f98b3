/*
 * Builds clicks, waits and a failure report out of Desktop's virtual calls. The waits poll through
 * waitFor(), which keeps the test's event loop running, and ask the desktop afresh on each pass,
 * because windows move, vanish and return meanwhile.
 */
#include "Desktop.h"
#include "Screenshots.h"

#include "ProgramProcess.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>

namespace desktop {

void Desktop::click(QPoint at, int button)
{
    movePointer(at);
    // The condition never holds, so this is a pause of 150 ms in which events are still handled;
    // it lets the program see the pointer arrive before the press.
    waitFor([] { return false; }, 150);
    pressButton(button);
}

std::optional<QPoint> Desktop::waitForPicture(const QString& id, const QImage& picture, int rows, int ms)
{
    std::optional<QPoint> at;
    waitFor([&] {
        const QRect g = geometryOf(id);
        const QRect top(g.x(), g.y(), g.width(), std::min(g.height(), rows));
        at = find(grab(top), picture);
        // The match is relative to the grabbed area: (20, 10) in a window at (100, 50) becomes
        // (120, 60) on the screen.
        if (at)
            *at += top.topLeft();
        return at.has_value();
    }, ms);
    return at;
}

bool Desktop::activateBy(const QString& id, const std::function<bool()>& ask)
{
    // Two requests at most, with up to 5 seconds for each to take effect; a failed request ends it
    // at once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ask())
            return false;
        if (waitFor([&] { return activeWindow() == id; }, 5000))
            return true;
    }
    return false;
}

std::optional<QString> Desktop::waitForWindow(qint64 pid, const QString& titlePattern, int ms)
{
    // A window manager reparents a new window, which unmaps it for a moment: a window seen
    // once may still vanish and come back, so it is looked for again.
    QString found;
    waitFor([&] {
        const QStringList ids = windowsOf(pid, titlePattern);
        for (const QString& id : ids) {
            if (isManaged(id) && !geometryOf(id).isEmpty() && windowsOf(pid, titlePattern).contains(id)) {
                found = id;
                return true;
            }
        }
        return false;
    }, ms);
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

QString Desktop::describeProcess(qint64 pid)
{
    QString out = QStringLiteral("active window %1; shown windows of %2:").arg(activeWindow()).arg(pid);
    for (const QString& id : windowsOf(pid))
        out += QStringLiteral(" %1 \"%2\"").arg(id, titleOf(id));
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& t : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        auto read = [&](const char* name) {
            QFile f(tasks + u'/' + t + u'/' + QLatin1String(name));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
        };
        const QString stat = read("stat");
        // The thread name stands in parentheses and may contain some itself, so the state letter
        // is taken after the last one: "7 (a) b) S" gives S. A thread that has ended reads as
        // empty text and leaves its fields blank.
        const qsizetype paren = stat.lastIndexOf(u')');
        out += QStringLiteral("\n  thread %1 %2 state %3 wchan %4").arg(t, read("comm"), stat.mid(paren + 2, 1), read("wchan"));
    }
    int code = 0;
    const QString stacks = RunTool(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"),
                                                       QStringLiteral("-ex"), QStringLiteral("thread apply all bt 25")}, &code, 60000);
    // Without a clean exit the stacks are left out and the rest of the report stands.
    if (code == 0)
        out += u'\n' + stacks;
    return out;
}

} // namespace desktop
