// The real program on the private headless compositor with Qt's own clipboard (as on a
// compositor without data-control): the kept clipboard is not claimed before the window's
// first key, and is on the clipboard after it. wl-copy and wl-paste are the other program.
#include "ProgramProcess.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "wayland/WlClipboardTool.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {
// The compositor runs as its own user when we are root; the program and its folders with it.
void giveToCompositorUser(const QString& path)
{
    const QString user = qEnvironmentVariable("SWAY_USER");
    if (::geteuid() == 0 && !user.isEmpty())
        RunTool(QStringLiteral("chown"), {QStringLiteral("-R"), user + QStringLiteral(":nogroup"), path});
}

// The compositor's window tree names the pid of every client with a window; its control
// socket lies beside its display's.
bool hasWindow(qint64 pid)
{
    const QFileInfo display(qEnvironmentVariable("PASTREL_WAYLAND_DISPLAY"));
    const QStringList ipc = display.dir().entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
    if (ipc.isEmpty())
        return false;
    qputenv("SWAYSOCK", QFile::encodeName(display.dir().filePath(ipc.first())));
    return runWaylandClient(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")})
        .contains(QStringLiteral("\"pid\": %1,").arg(pid).toLatin1());
}
} // namespace

TEST(QtClipboardOnWayland, TheKeptClipboardIsClaimedOnlyAfterTheFirstKey)
{
    if (!usePrivateCompositor())
        GTEST_SKIP() << "no private compositor (scripts/sway.sh)";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString appDir = root.filePath(QStringLiteral("app"));
    ASSERT_TRUE(CopyProgramFolder(QStringLiteral(PASTREL_EXE), appDir, {"tabctl32.ocx"}));
    const QByteArray kept = QStringLiteral(u"前回のクリップボード\r\n").toUtf8();
    putBytes(appDir + QStringLiteral("/pttxt0.dat"), kept);
    putBytes(root.filePath(QStringLiteral("config/Pastrel/Pastrel.ini")), "[Settei]\nTitleLogo=1\nPastrel=1\n");
    // Private folders (the compositor's runtime folder is its own), on the compositor.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("run")));
    QDir().mkpath(root.filePath(QStringLiteral("run")));
    QFile::setPermissions(root.filePath(QStringLiteral("run")), QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), qEnvironmentVariable("PASTREL_WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("PASTREL_DATA_CONTROL"), QStringLiteral("0"));
    ::chmod(QFile::encodeName(root.path()).constData(), 0755);
    giveToCompositorUser(root.path());

    WlClipboardTool other;
    const QByteArray before = QStringLiteral(u"他のプログラムの文字").toUtf8();
    ASSERT_TRUE(other.offer(before, "text/plain;charset=utf-8"));

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    startWaylandClient(program, appDir + QStringLiteral("/pastrel"), {});
    ASSERT_TRUE(waitFor([&] { return hasWindow(program.processId()); }, 15000));
    // Its start runs after the first paint; afterwards the clipboard is still the other
    // program's: nothing was set that the compositor would refuse.
    QThread::msleep(1500);
    EXPECT_EQ(other.read("text/plain;charset=utf-8"), before);

    // One key into the focused window; wtype's own keyboard needs a moment to be bound.
    QThread::msleep(300);
    int wtypeExit = -1;
    runWaylandClient(QStringLiteral("wtype"), {QStringLiteral("-k"), QStringLiteral("F24")}, &wtypeExit);
    ASSERT_EQ(wtypeExit, 0);
    const QByteArray restored = QStringLiteral(u"前回のクリップボード").toUtf8();
    EXPECT_TRUE(waitFor([&] { return other.read("text/plain;charset=utf-8") == restored; }, 10000))
        << other.read("text/plain;charset=utf-8").toStdString();

    StopProcess(program, 10000, 3000);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    // What the clipboard held at exit, the kept text, is what stays kept.
    EXPECT_EQ(bytesOf(appDir + QStringLiteral("/pttxt0.dat")), kept);
}
