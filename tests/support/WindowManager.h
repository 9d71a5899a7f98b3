#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <chrono>
#include <thread>

// A window manager for the tests that need one (stacking, frames, focus): the one that manages
// the test's X server, or openbox started for the test when none does.

namespace windowmanager_detail {
inline QString xprop(const QStringList& args, int* exitCode)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), args);
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
    }
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLatin1(p.readAllStandardOutput());
}
} // namespace windowmanager_detail

// A window manager that stopped may leave its check window's id on the root: the check window
// itself must still be there.
inline bool WindowManagerRunning()
{
    int code = 0;
    const QString out = windowmanager_detail::xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, &code);
    const QString id = QRegularExpression(QStringLiteral("window id # (0x[0-9a-fA-F]+)")).match(out).captured(1);
    if (id.isEmpty())
        return false;
    windowmanager_detail::xprop({QStringLiteral("-id"), id, QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, &code);
    return code == 0;
}

// Starts openbox in wm unless a window manager already runs, with its own configuration, data
// and cache under stateDir (and HOME set to home, if given) so nothing of the user's is read.
// Its messages go to the caller's standard error. Returns "" once a window manager manages the
// screen, else what went wrong. The caller stops wm.
inline QString StartWindowManagerIfNone(QProcess& wm, const QString& stateDir, const QString& home = {})
{
    if (WindowManagerRunning())
        return {};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!home.isEmpty())
        env.insert(QStringLiteral("HOME"), home);
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        env.insert(QLatin1String(v), stateDir);
    wm.setProcessEnvironment(env);
    wm.setStandardOutputFile(QProcess::nullDevice());
    wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!wm.waitForStarted(10000))
        return QStringLiteral("openbox does not start (scripts/install-deps.sh test installs it)");
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20); !WindowManagerRunning();) {
        if (wm.state() == QProcess::NotRunning)
            return QStringLiteral("openbox ended (its messages are above)");
        if (std::chrono::steady_clock::now() > until)
            return QStringLiteral("openbox does not manage the screen");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}
