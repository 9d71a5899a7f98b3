#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <initializer_list>

// Runs a tool and returns its output; a tool that hangs (a server that stopped answering)
// is killed rather than holding the suite. exitCode gets -1 when it did not start or end.
inline QString RunTool(const QString& program, const QStringList& args, int* exitCode = nullptr, int ms = 10000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, args);
    if (!p.waitForStarted(ms)) {
        if (exitCode)
            *exitCode = -1;
        return {};
    }
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(2000);
    }
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Environments for the real program started by a test, so nothing of the user's own is read
// or written.

// A private home: HOME, settings, data, cache and runtime folders under it, a UTF-8 locale and
// the X11 platform.
inline QProcessEnvironment PrivateHomeEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

// Private settings, data and runtime folders under root (config, data, run; run is made, for
// the owner alone) and the X11 platform.
inline QProcessEnvironment PrivateFoldersEnvironment(const QString& root)
{
    const QDir dir(root);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QDir().mkpath(dir.filePath(QStringLiteral("run")));
    QFile::setPermissions(dir.filePath(QStringLiteral("run")), QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
    return env;
}

// A program folder at appDir as the build lays it out: the executable built (a copy of it,
// named pastrel) and the files named beside it, by their paths in the build's folder (such as
// "media/chord.wav"). False when one of them cannot be copied.
inline bool CopyProgramFolder(const QString& built, const QString& appDir,
                              std::initializer_list<const char*> files = {"tabctl32.ocx", "pastrel-keeper"})
{
    const QDir from = QFileInfo(built).dir(), to(appDir);
    const auto copy = [&](const QString& source, const QString& target) {
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        return QFile::copy(source, target);
    };
    if (!copy(built, to.filePath(QStringLiteral("pastrel")))
        || !QFile::setPermissions(to.filePath(QStringLiteral("pastrel")), QFile::ExeOwner | QFile::ReadOwner))
        return false;
    for (const char* f : files)
        if (!copy(from.filePath(QLatin1String(f)), to.filePath(QLatin1String(f))))
            return false;
    return true;
}

// Ends a process the test started: asked to end, killed if it has not within askMs.
inline void StopProcess(QProcess& p, int askMs, int killMs)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(askMs)) {
        p.kill();
        p.waitForFinished(killMs);
    }
}
