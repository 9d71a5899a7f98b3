// The desktop on an X server: xdotool for windows and input (XTEST), xprop and xwininfo for
// what the window manager (openbox) set, xclip as the other program on the clipboard.
#include "desktop/Desktop.h"

#include "ProgramProcess.h"
#include "WaitFor.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace desktop {
namespace {

// Runs a tool while the event loop keeps running (the test's own windows and clipboard may be
// what it waits for); one that hangs is killed. exitCode gets -1 when it did not start or end.
QByteArray runWithEvents(const QString& program, const QStringList& args, int* exitCode = nullptr, int ms = 10000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(ms)) {
        if (exitCode)
            *exitCode = -1;
        return {};
    }
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        p.waitForFinished(5);
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(1000);
    }
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

QString xdotool(const QStringList& args, int* exitCode = nullptr)
{
    return QString::fromUtf8(runWithEvents(QStringLiteral("xdotool"), args, exitCode));
}

QString xprop(const QStringList& args, int* exitCode = nullptr)
{
    return QString::fromUtf8(runWithEvents(QStringLiteral("xprop"), args, exitCode));
}

// A window manager that stopped may leave its check window's id on the root: the check window
// itself must still be there.
bool windowManagerRunning()
{
    int code = 0;
    const QString out = xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, &code);
    const QString id = QRegularExpression(QStringLiteral("window id # (0x[0-9a-fA-F]+)")).match(out).captured(1);
    if (id.isEmpty())
        return false;
    xprop({QStringLiteral("-id"), id, QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, &code);
    return code == 0;
}

// Window ids as xdotool prints them (decimal), from xprop's hexadecimal.
QStringList decimalIds(const QString& xpropOut)
{
    QStringList ids;
    const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(xpropOut); it.hasNext();)
        ids << QString::number(it.next().captured().toULongLong(nullptr, 16));
    return ids;
}

class Xclip : public ClipboardProgram {
public:
    ~Xclip() override
    {
        for (auto& p : owners_) {
            p->kill();
            p->waitForFinished(2000);
        }
    }

    void offer(const QByteArray& data, const QString& target) override
    {
        // Qt learns of the new owner from the X server; wait for that too, or it may still
        // answer from the old owner's list of formats.
        bool changed = false;
        QMetaObject::Connection c;
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            c = QObject::connect(app->clipboard(), &QClipboard::dataChanged, [&changed] { changed = true; });
        const quint64 before = owner();
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                           QStringLiteral("clipboard"), QStringLiteral("-t"), target,
                                           QStringLiteral("-i")});
        p->waitForStarted();
        p->write(data);
        p->closeWriteChannel();
        owners_.push_back(std::move(p));
        // Wait until it owns the clipboard and answers: a previous owner may offer the same
        // target, and a late change notice about it may come in meanwhile.
        waitFor([&] {
            const quint64 now = owner();
            return now != 0 && now != before;
        }, 10000);
        waitFor([&] { return targets().contains(target); }, 5000);
        waitFor([&] { return changed; }, 1000);
        QObject::disconnect(c);
    }

    QByteArray read(const QString& target, int* exitCode) override
    {
        return runWithEvents(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                       QStringLiteral("clipboard"), QStringLiteral("-t"), target},
                             exitCode, 5000);
    }

    QStringList targets() override
    {
        int code = 0;
        const QByteArray out = read(QStringLiteral("TARGETS"), &code);
        if (code != 0)
            return {};
        return QString::fromLatin1(out).split(u'\n', Qt::SkipEmptyParts);
    }

    // Asked on a connection of our own, so that our application's own view does not answer.
    quint64 owner() override
    {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        quint64 owner = 0;
        if (!xcb_connection_has_error(c)) {
            static const char name[] = "CLIPBOARD";
            if (auto* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr)) {
                if (auto* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a->atom), nullptr)) {
                    owner = r->owner;
                    std::free(r);
                }
                std::free(a);
            }
        }
        xcb_disconnect(c);
        return owner;
    }

private:
    std::vector<std::unique_ptr<QProcess>> owners_;
};

class X11Desktop : public Desktop {
public:
    ~X11Desktop() override { stopWindowManager(); }

    // A QGuiApplication on another platform (offscreen) cannot see the X server's windows;
    // a plain QCoreApplication drives it through the tools alone.
    QString missing() const override
    {
        const auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (qEnvironmentVariableIsEmpty("DISPLAY") || (gui && QGuiApplication::platformName() != u"xcb"))
            return QStringLiteral("needs an X server");
        return {};
    }

    QString qtPlatform() const override { return QStringLiteral("xcb"); }

    QString startWindowManager(const QString& stateDir, const QString& home) override
    {
        if (windowManagerRunning())
            return {};
        wm_ = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!home.isEmpty())
            env.insert(QStringLiteral("HOME"), home);
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            env.insert(QLatin1String(v), stateDir);
        wm_->setProcessEnvironment(env);
        wm_->setStandardOutputFile(QProcess::nullDevice());
        wm_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wm_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!wm_->waitForStarted(10000))
            return QStringLiteral("openbox does not start (scripts/install-deps.sh test installs it)");
        waitFor([&] { return windowManagerRunning() || wm_->state() == QProcess::NotRunning; }, 20000);
        if (windowManagerRunning())
            return {};
        return wm_->state() == QProcess::NotRunning ? QStringLiteral("openbox ended (its messages are above)")
                                                    : QStringLiteral("openbox does not manage the screen");
    }

    void stopWindowManager() override
    {
        if (wm_)
            StopProcess(*wm_, 5000, 2000);
        wm_.reset();
    }

    QStringList windowsOf(qint64 pid, const QString& titlePattern) override
    {
        QStringList args{QStringLiteral("--pid"), QString::number(pid)};
        if (!titlePattern.isEmpty())
            args << QStringLiteral("--all") << QStringLiteral("--name") << titlePattern; // both, not either
        return search(args);
    }

    QStringList windowsTitled(const QString& titlePattern) override { return search({QStringLiteral("--name"), titlePattern}); }

    QString titleOf(const QString& id) override { return xdotool({QStringLiteral("getwindowname"), id}).trimmed(); }

    qint64 pidOf(const QString& id) override { return xdotool({QStringLiteral("getwindowpid"), id}).trimmed().toLongLong(); }

    WindowKind kindOf(const QString& id) override
    {
        const QString type = xprop({QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE")});
        if (type.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_SPLASH")))
            return WindowKind::Splash;
        if (type.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG")))
            return WindowKind::Dialog;
        if (type.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_NORMAL")))
            return WindowKind::Normal;
        return WindowKind::Other;
    }

    bool isManaged(const QString& id) override
    {
        return xprop({QStringLiteral("-id"), id, QStringLiteral("WM_STATE")}).contains(QStringLiteral("window state: Normal"));
    }

    QRect geometryOf(const QString& id) override
    {
        const QString out = QString::fromUtf8(runWithEvents(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}));
        auto field = [&](const char* name) {
            const QRegularExpression re(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
            return re.match(out).captured(1).toInt();
        };
        return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
    }

    // _NET_FRAME_EXTENTS lists left, right, top, bottom.
    QMargins frameOf(const QString& id) override
    {
        const QString out = xprop({QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(out);
        if (!m.hasMatch())
            return {};
        return QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
    }

    // openbox's default theme draws it at the right end of the title bar, its centre 11 pixels
    // in from the frame's right edge and half-way down the title bar.
    std::optional<QPoint> closeBoxOf(const QString& id) override
    {
        const QMargins frame = frameOf(id);
        const QRect g = geometryOf(id);
        if (g.isEmpty() || frame.top() < 10)
            return std::nullopt; // no title bar to click
        return QPoint(g.x() + g.width() + frame.right() - 11, g.y() - frame.top() / 2);
    }

    QStringList stacking() override
    {
        return decimalIds(xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
    }

    // The top-level window under the point, with the windows inside it as xwininfo's tree
    // lists them.
    bool isUnder(QPoint at, const QString& id) override
    {
        movePointer(at);
        const QString where = xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
        const QString top = QRegularExpression(QStringLiteral("WINDOW=(\\d+)")).match(where).captured(1);
        if (top.isEmpty())
            return false;
        const QString tree = QString::fromUtf8(runWithEvents(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), top}));
        return tree.contains(QStringLiteral("0x%1").arg(id.toULongLong(), 0, 16));
    }

    QString activeWindow() override { return xdotool({QStringLiteral("getactivewindow")}).trimmed(); }

    bool activate(const QString& id) override
    {
        return activateBy(id, [&] {
            int code = 0;
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id}, &code);
            return code == 0;
        });
    }

    bool keys(const QString& id, const QStringList& keyNames) override
    {
        if (!activate(id))
            return false;
        int code = 0;
        xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + keyNames, &code);
        return code == 0;
    }

    bool type(const QString& id, const QString& text) override
    {
        if (!activate(id))
            return false;
        int code = 0;
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text}, &code);
        return code == 0;
    }

    bool keysToFocus(const QString& id, const QStringList& keyNames, int delayMs) override
    {
        int code = 0;
        xdotool(QStringList{QStringLiteral("windowfocus"), QStringLiteral("--sync"), id, QStringLiteral("key"),
                            QStringLiteral("--delay"), QString::number(delayMs)} + keyNames, &code);
        return code == 0;
    }

    void movePointer(QPoint to) override
    {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(to.x()), QString::number(to.y())});
    }

    void pressButton(int button) override { xdotool({QStringLiteral("click"), QString::number(button)}); }

    QImage grab(const QRect& r) override
    {
        return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<ClipboardProgram> clipboardProgram() override { return std::make_unique<Xclip>(); }

private:
    // The search walks the window tree and gives up on an X error when a window of another
    // program vanishes meanwhile, so a failed search is asked again (it also fails on no match,
    // which only costs the retries).
    QStringList search(const QStringList& criteria)
    {
        const QStringList args = QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + criteria;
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

    std::unique_ptr<QProcess> wm_;
};

} // namespace

Desktop& Current()
{
    static X11Desktop d;
    return d;
}

} // namespace desktop
