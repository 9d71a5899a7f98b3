#pragma once

// The desktop seen from outside the program: windows as the X server and the window manager
// list them, real input through XTEST (xdotool), screenshots of the screen itself.
#include "ProgramProcess.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QThread>
#include <QScreen>
#include <QStringList>

#include <optional>

namespace desktop {

inline QString xdotool(const QStringList& args, int* exitCode = nullptr) { return RunTool(QStringLiteral("xdotool"), args, exitCode); }

// Visible windows of a process, optionally only those whose name matches a pattern.
inline QStringList windowsOf(qint64 pid, const QString& namePattern = {})
{
    QStringList args{QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)};
    if (!namePattern.isEmpty())
        args << QStringLiteral("--all") << QStringLiteral("--name") << namePattern; // both, not either
    // The search walks the window tree and gives up on an X error when a window of another
    // program vanishes meanwhile, so a failed search is asked again (it also fails on no match,
    // which only costs the retries).
    QString out;
    for (int attempt = 0; attempt < 3; ++attempt) {
        int code = 0;
        out = xdotool(args, &code);
        if (code == 0)
            break;
        QThread::msleep(50);
    }
    return out.split(u'\n', Qt::SkipEmptyParts);
}

inline QString nameOf(const QString& id) { return xdotool({QStringLiteral("getwindowname"), id}).trimmed(); }

inline qint64 pidOf(const QString& id) { return xdotool({QStringLiteral("getwindowpid"), id}).trimmed().toLongLong(); }

// Managed by the window manager and shown: it reparents a new window, which unmaps it for a
// moment, so a window seen only once may still vanish and come back.
inline bool isManaged(const QString& id)
{
    return RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_STATE")})
        .contains(QStringLiteral("window state: Normal"));
}

inline bool isSplash(const QString& id)
{
    return RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE")})
        .contains(QStringLiteral("_NET_WM_WINDOW_TYPE_SPLASH"));
}

// The window's own area on the screen, without the window manager's frame.
inline QRect geometryOf(const QString& id)
{
    const QString out = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    auto field = [&](const char* name) {
        const QRegularExpression re(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
        return re.match(out).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

// The first visible window of pid whose name matches, waited for.
inline std::optional<QString> waitForWindow(qint64 pid, const QString& namePattern, int ms = 30000)
{
    QString found;
    waitFor([&] {
        const QStringList ids = windowsOf(pid, namePattern);
        for (const QString& id : ids) {
            if (isManaged(id) && !geometryOf(id).isEmpty() && windowsOf(pid, namePattern).contains(id)) {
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

// What a process that should have ended is doing, for the failure message: its shown
// windows, the active one, and each thread's state and kernel wait (and stacks when gdb is
// there), so a close that never arrived is told apart from an exit that hangs.
inline QString describeProcess(qint64 pid)
{
    QString out = QStringLiteral("active window %1; shown windows of %2:").arg(xdotool({QStringLiteral("getactivewindow")}).trimmed()).arg(pid);
    for (const QString& id : windowsOf(pid))
        out += QStringLiteral(" %1 \"%2\"").arg(id, nameOf(id));
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& t : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        auto read = [&](const char* name) {
            QFile f(tasks + u'/' + t + u'/' + QLatin1String(name));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
        };
        const QString stat = read("stat");
        const qsizetype paren = stat.lastIndexOf(u')');
        out += QStringLiteral("\n  thread %1 %2 state %3 wchan %4").arg(t, read("comm"), stat.mid(paren + 2, 1), read("wchan"));
    }
    int code = 0;
    const QString stacks = RunTool(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"),
                                                       QStringLiteral("-ex"), QStringLiteral("thread apply all bt 25")}, &code, 60000);
    if (code == 0)
        out += u'\n' + stacks;
    return out;
}

// What the screen shows there, as the user sees it (other windows on top included).
inline QImage grab(const QRect& r)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage().convertToFormat(QImage::Format_RGB32);
}

inline QImage grabWindow(const QString& id) { return grab(geometryOf(id)); }

// The pointer out of the way, so no hover hint or preview changes what a window shows.
inline void parkPointer() { xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("1279"), QStringLiteral("1023")}); }

// A real click through XTEST: 1 left, 2 middle, 3 right.
inline void click(QPoint at, int button)
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y())});
    // The program learns where the pointer is before the press, as after a user's movement.
    waitFor([] { return false; }, 150);
    xdotool({QStringLiteral("click"), QString::number(button)});
}

// Where the window manager's close box of the window is: openbox's default theme draws it at
// the right end of the title bar, its centre 11 pixels in from the frame's right edge and
// half-way down the title bar (the frame's sides come from _NET_FRAME_EXTENTS).
inline std::optional<QPoint> closeBoxOf(const QString& id)
{
    const QString out = RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(out);
    const QRect g = geometryOf(id);
    if (!m.hasMatch() || g.isEmpty() || m.captured(3).toInt() < 10)
        return std::nullopt; // no title bar to click
    const int right = m.captured(2).toInt(), top = m.captured(3).toInt();
    return QPoint(g.x() + g.width() + right - 11, g.y() - top / 2);
}

// Makes the window the active one, as a user's click on it would; false when it does not
// become active (keys sent then would go elsewhere). On a busy machine the window manager
// may miss the first request.
inline bool activate(const QString& id)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        int code = 0;
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id}, &code);
        if (code != 0)
            return false;
        if (waitFor([&] { return xdotool({QStringLiteral("getactivewindow")}).trimmed() == id; }, 5000))
            return true;
    }
    return false;
}

// Keys to the window, once the window manager has made it the active one.
inline bool keys(const QString& id, const QStringList& keyNames)
{
    if (!activate(id))
        return false;
    int code = 0;
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + keyNames, &code);
    return code == 0;
}

// Text typed into the window's focused field, as a user types it.
inline bool type(const QString& id, const QString& text)
{
    if (!activate(id))
        return false;
    int code = 0;
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text}, &code);
    return code == 0;
}

// Where a picture lies in a screenshot: its opaque pixels must match exactly (toolbar glyphs are
// drawn unscaled), a few may differ. The centre of the first match, or nothing.
inline std::optional<QPoint> find(const QImage& shot, const QImage& picture)
{
    const QImage pic = picture.convertToFormat(QImage::Format_ARGB32);
    const QImage s = shot.convertToFormat(QImage::Format_RGB32);
    QList<QPoint> opaque;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            if (qAlpha(pic.pixel(x, y)) == 255)
                opaque << QPoint(x, y);
    if (opaque.isEmpty())
        return std::nullopt;
    const int allowed = opaque.size() / 50;
    for (int oy = 0; oy + pic.height() <= s.height(); ++oy) {
        for (int ox = 0; ox + pic.width() <= s.width(); ++ox) {
            int bad = 0;
            for (const QPoint& p : opaque) {
                if ((s.pixel(ox + p.x(), oy + p.y()) & 0xFFFFFF) != (pic.pixel(p) & 0xFFFFFF) && ++bad > allowed)
                    break;
            }
            if (bad <= allowed)
                return QPoint(ox + pic.width() / 2, oy + pic.height() / 2);
        }
    }
    return std::nullopt;
}

// Two screenshots alike but for anti-aliasing: a pixel differs when one of its channels
// differs by more than kChannel, and at most kShare of the pixels may differ.
struct Comparison {
    bool sameSize = false;
    qint64 differing = 0;
    qint64 total = 0;
    QImage diff; // differing pixels red over a faded copy of the actual image
    bool alike() const { return sameSize && differing * 1000 <= total * 5; }
};

inline Comparison compare(const QImage& expected, const QImage& actual)
{
    constexpr int kChannel = 48;
    Comparison c;
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    c.sameSize = e.size() == a.size();
    const QSize size = a.size().expandedTo(e.size());
    c.total = qint64(size.width()) * size.height();
    c.diff = QImage(size, QImage::Format_RGB32);
    c.diff.fill(Qt::black);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const bool inE = x < e.width() && y < e.height(), inA = x < a.width() && y < a.height();
            bool differs = !(inE && inA);
            QRgb pa = inA ? a.pixel(x, y) : qRgb(0, 0, 0);
            if (!differs) {
                const QRgb pe = e.pixel(x, y);
                differs = std::abs(qRed(pe) - qRed(pa)) > kChannel || std::abs(qGreen(pe) - qGreen(pa)) > kChannel
                          || std::abs(qBlue(pe) - qBlue(pa)) > kChannel;
            }
            if (differs) {
                ++c.differing;
                c.diff.setPixel(x, y, qRgb(255, 0, 0));
            } else {
                c.diff.setPixel(x, y, qRgb(128 + qGray(pa) / 2, 128 + qGray(pa) / 2, 128 + qGray(pa) / 2));
            }
        }
    }
    return c;
}

} // namespace desktop
