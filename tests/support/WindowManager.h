#pragma once

#include "ProgramProcess.h"
#include "WaitFor.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// A window manager for the tests that need one (stacking, frames, focus): the one that manages
// the test's X server, or openbox started for the test when none does.

// A window manager that stopped may leave its check window's id on the root: the check window
// itself must still be there.
inline bool WindowManagerRunning()
{
    int code = 0;
    const QString out = RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, &code);
    const QString id = QRegularExpression(QStringLiteral("window id # (0x[0-9a-fA-F]+)")).match(out).captured(1);
    if (id.isEmpty())
        return false;
    RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, &code);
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
    waitFor([&] { return WindowManagerRunning() || wm.state() == QProcess::NotRunning; }, 20000);
    if (WindowManagerRunning())
        return {};
    return wm.state() == QProcess::NotRunning ? QStringLiteral("openbox ended (its messages are above)")
                                              : QStringLiteral("openbox does not manage the screen");
}
