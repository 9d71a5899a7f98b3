// The desktop on the private headless sway of scripts/sway.sh: its IPC (swaymsg -t get_tree)
// for windows, wtype for keys, our own virtual pointer (virtual_pointer.cpp) for clicks, grim
// for screenshots, wl-copy and wl-paste as the other program on the clipboard. Every client
// runs as the compositor's user (WlClipboardTool.h), and so does the program under test.
//
// What Wayland has no word for is answered plainly: a window's kind is Dialog when sway
// floats it (Qt's dialogs and fixed-size windows) and Normal when it tiles it, never Splash;
// sway draws no frame or close box with our configuration (default_border none); the stacking
// order is the tiled windows, then the floating ones, which sway always shows above them.
#include "desktop/Desktop.h"

#include "ProgramProcess.h"
#include "WaitFor.h"
#include "wayland/WlClipboardTool.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <unistd.h>

namespace desktop {
namespace {

// Before the test's QApplication exists: the test (a client too) and every program it starts
// use the private compositor alone, never a desktop's own. Without one the test runs
// offscreen, so that it can start and skip.
const bool kCompositor = [] {
    if (!usePrivateCompositor()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return false;
    }
    // test.sh leaves SWAYSOCK unset for the other tests; the control socket lies beside the
    // display's.
    if (qEnvironmentVariableIsEmpty("SWAYSOCK")) {
        const QDir runtime = QFileInfo(qEnvironmentVariable("PASTREL_WAYLAND_DISPLAY")).dir();
        const QStringList ipc = runtime.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
        if (!ipc.isEmpty())
            qputenv("SWAYSOCK", runtime.filePath(ipc.first()).toLocal8Bit());
    }
    return true;
}();

struct View {
    QString id; // sway's container id
    qint64 pid = 0;
    QString title;
    QRect outer, content;
    bool focused = false, visible = false, floating = false;
};

QRect rectOf(const QJsonValue& v)
{
    const QJsonObject o = v.toObject();
    return QRect(o[u"x"].toInt(), o[u"y"].toInt(), o[u"width"].toInt(), o[u"height"].toInt());
}

// Views (the nodes with a client behind them) in tree order, tiled before floating at each level.
void collect(const QJsonObject& node, bool floating, QList<View>& out)
{
    if (node.contains(u"pid")) {
        View v;
        v.id = QString::number(node[u"id"].toInteger());
        v.pid = node[u"pid"].toInteger();
        v.title = node[u"name"].toString();
        v.outer = rectOf(node[u"rect"]);
        const QRect inner = rectOf(node[u"window_rect"]);
        v.content = QRect(v.outer.topLeft() + inner.topLeft(), inner.size());
        v.focused = node[u"focused"].toBool();
        v.visible = node[u"visible"].toBool();
        v.floating = floating;
        out << v;
    }
    for (const QJsonValue& n : node[u"nodes"].toArray())
        collect(n.toObject(), floating, out);
    for (const QJsonValue& n : node[u"floating_nodes"].toArray())
        collect(n.toObject(), true, out);
}

QString mimeOf(const QString& target)
{
    // The X11 name of the text target the shared scenarios use.
    return target == u"UTF8_STRING" ? QStringLiteral("text/plain;charset=utf-8") : target;
}

class WlProgram : public ClipboardProgram {
public:
    void offer(const QByteArray& data, const QString& target) override { tool_.offer(data, mimeOf(target).toUtf8()); }

    QByteArray read(const QString& target, int* exitCode) override { return tool_.read(mimeOf(target).toUtf8(), exitCode); }

    QStringList targets() override
    {
        QStringList out;
        for (const QByteArray& t : tool_.types())
            if (!t.isEmpty())
                out << QString::fromUtf8(t);
        return out;
    }

    // The compositor names no owner of the clipboard to other clients.
    quint64 owner() override { return 0; }

private:
    WlClipboardTool tool_;
};

class WaylandDesktop : public Desktop {
public:
    ~WaylandDesktop() override
    {
        if (pointer_) {
            pointer_->closeWriteChannel();
            StopProcess(*pointer_, 2000, 2000);
        }
    }

    QString missing() const override
    {
        if (!kCompositor)
            return QStringLiteral("needs the private Wayland compositor (scripts/sway.sh; ./test.sh starts it)");
        for (const char* tool : {"swaymsg", "wtype", "grim", "wl-copy", "wl-paste", "setpriv"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                return QStringLiteral("%1 is missing (scripts/install-deps.sh test installs it)").arg(QLatin1String(tool));
        return {};
    }

    QString qtPlatform() const override { return QStringLiteral("wayland"); }

    // The compositor is the window manager, and it runs already.
    QString startWindowManager(const QString&, const QString&) override
    {
        int code = 0;
        swaymsg({QStringLiteral("-t"), QStringLiteral("get_version")}, &code);
        return code == 0 ? QString() : QStringLiteral("the compositor does not answer on SWAYSOCK");
    }
    void stopWindowManager() override {}

    void start(QProcess& p, const QString& program, const QStringList& args) override
    {
        startWaylandClient(p, program, args);
    }

    // The compositor and its clients refuse root: what the program works in becomes its user's.
    void handOver(const QString& root) override
    {
        const QString user = qEnvironmentVariable("SWAY_USER");
        if (::geteuid() == 0 && !user.isEmpty())
            RunTool(QStringLiteral("chown"), {QStringLiteral("-R"), user + QStringLiteral(":nogroup"), root});
    }

    QStringList windowsOf(qint64 pid, const QString& titlePattern) override
    {
        QStringList out;
        const QRegularExpression re(titlePattern);
        for (const View& v : views())
            if (v.visible && v.pid == pid && (titlePattern.isEmpty() || re.match(v.title).hasMatch()))
                out << v.id;
        return out;
    }

    QStringList windowsTitled(const QString& titlePattern) override
    {
        QStringList out;
        const QRegularExpression re(titlePattern);
        for (const View& v : views())
            if (v.visible && re.match(v.title).hasMatch())
                out << v.id;
        return out;
    }

    QString titleOf(const QString& id) override { return view(id).title; }
    qint64 pidOf(const QString& id) override { return view(id).pid; }

    WindowKind kindOf(const QString& id) override
    {
        const std::optional<View> v = find(id);
        if (!v)
            return WindowKind::Other;
        return v->floating ? WindowKind::Dialog : WindowKind::Normal;
    }

    bool isManaged(const QString& id) override { return view(id).visible; }
    QRect geometryOf(const QString& id) override { return view(id).content; }

    QMargins frameOf(const QString& id) override
    {
        const View v = view(id);
        return QMargins(v.content.left() - v.outer.left(), v.content.top() - v.outer.top(),
                        v.outer.right() - v.content.right(), v.outer.bottom() - v.content.bottom());
    }

    std::optional<QPoint> closeBoxOf(const QString&) override { return std::nullopt; }

    QStringList stacking() override
    {
        QStringList tiled, floating;
        for (const View& v : views())
            if (v.visible)
                (v.floating ? floating : tiled) << v.id;
        return tiled + floating;
    }

    // sway tells no window under a point: the top one of the stacking whose area holds it.
    bool isUnder(QPoint at, const QString& id) override
    {
        movePointer(at);
        const QList<View> all = views();
        const QStringList order = stacking();
        for (auto it = order.crbegin(); it != order.crend(); ++it) {
            for (const View& v : all)
                if (v.id == *it && v.outer.contains(at))
                    return v.id == id;
        }
        return false;
    }

    QString activeWindow() override
    {
        for (const View& v : views())
            if (v.focused)
                return v.id;
        return {};
    }

    bool activate(const QString& id) override
    {
        return activateBy(id, [&] {
            int code = 0;
            swaymsg({QStringLiteral("[con_id=%1] focus").arg(id)}, &code);
            return code == 0;
        });
    }

    bool keys(const QString& id, const QStringList& keyNames) override
    {
        return activate(id) && wtype(keyArgs(keyNames, 60));
    }

    bool type(const QString& id, const QString& text) override
    {
        return activate(id) && wtype({QStringLiteral("-d"), QStringLiteral("60"), text});
    }

    // Wayland gives the focus through the compositor alone: the same as keys().
    bool keysToFocus(const QString& id, const QStringList& keyNames, int delayMs) override
    {
        return activate(id) && wtype(keyArgs(keyNames, delayMs));
    }

    void movePointer(QPoint to) override
    {
        const QSize layout = layoutSize();
        pointer(QStringLiteral("move %1 %2 %3 %4").arg(to.x()).arg(to.y()).arg(layout.width()).arg(layout.height()));
    }

    void pressButton(int button) override { pointer(QStringLiteral("click %1").arg(button)); }

    // grim writes the PNG to its standard output, which we read back.
    QImage grab(const QRect& r) override
    {
        const QString region = QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        const QByteArray png = runWaylandClient(QStringLiteral("grim"), {QStringLiteral("-g"), region, QStringLiteral("-")},
                                                nullptr, 20000);
        return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<ClipboardProgram> clipboardProgram() override { return std::make_unique<WlProgram>(); }

private:
    QByteArray swaymsg(const QStringList& args, int* exitCode = nullptr)
    {
        return runWaylandClient(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-r")} + args, exitCode);
    }

    QList<View> views()
    {
        QList<View> out;
        collect(QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")})).object(), false, out);
        return out;
    }

    std::optional<View> find(const QString& id)
    {
        for (const View& v : views())
            if (v.id == id)
                return v;
        return std::nullopt;
    }
    View view(const QString& id) { return find(id).value_or(View{}); }

    // The area every output spans, which the pointer's absolute positions are measured in.
    QSize layoutSize()
    {
        if (layout_.isEmpty()) {
            QRect all;
            for (const QJsonValue& o : QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_outputs")})).array())
                all |= rectOf(o.toObject()[u"rect"]);
            layout_ = QSize(all.right() + 1, all.bottom() + 1);
        }
        return layout_;
    }

    // wtype's arguments for keys named as xdotool names them ("alt+e", "Return", "5"): each
    // key pressed with its modifiers held, delayMs between keys.
    static QStringList keyArgs(const QStringList& keyNames, int delayMs)
    {
        QStringList args;
        for (const QString& name : keyNames) {
            QStringList parts = name.split(u'+');
            const QString key = parts.takeLast();
            for (QString& m : parts)
                m = m == u"super" ? QStringLiteral("logo") : m.toLower();
            if (!args.isEmpty())
                args << QStringLiteral("-s") << QString::number(delayMs);
            for (const QString& m : parts)
                args << QStringLiteral("-M") << m;
            args << QStringLiteral("-k") << key;
            for (const QString& m : parts)
                args << QStringLiteral("-m") << m;
        }
        return args;
    }

    // One wtype a sequence: it adds a virtual keyboard of its own, and the client binds the
    // new keymap before the first key only after a pause.
    bool wtype(const QStringList& args)
    {
        int code = 0;
        runWaylandClient(QStringLiteral("wtype"), QStringList{QStringLiteral("-s"), QStringLiteral("250")} + args, &code, 30000);
        return code == 0;
    }

    // Our pointer client, started with the first use and kept: one device for the whole test.
    bool pointer(const QString& command)
    {
        if (!pointer_ || pointer_->state() != QProcess::Running) {
            pointer_ = std::make_unique<QProcess>();
            pointer_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            startWaylandClient(*pointer_, QStringLiteral(PASTREL_VIRTUAL_POINTER), {});
            if (!waitFor([&] { return pointer_->canReadLine() || pointer_->state() != QProcess::Running; }, 10000)
                || pointer_->readLine().trimmed() != "ready")
                return false;
        }
        pointer_->write(command.toUtf8() + '\n');
        const bool answered = waitFor([&] { return pointer_->canReadLine() || pointer_->state() != QProcess::Running; }, 10000);
        return answered && pointer_->readLine().trimmed() == "ok";
    }

    std::unique_ptr<QProcess> pointer_;
    QSize layout_;
};

} // namespace

Desktop& Current()
{
    static WaylandDesktop d;
    return d;
}

} // namespace desktop
