#pragma once

#include "desktop/Desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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
// the desktop's platform.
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
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), desktop::Current().qtPlatform());
    return env;
}

// Private settings, data and runtime folders under root (config, data, run; run is made, for
// the owner alone) and the desktop's platform.
inline QProcessEnvironment PrivateFoldersEnvironment(const QString& root)
{
    const QDir dir(root);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), desktop::Current().qtPlatform());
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

// Starts the program with its messages on the test's standard error (or kept apart, to be
// read); false when it does not start within ms.
inline bool StartProgram(QProcess& p, const QString& program, const QProcessEnvironment& env, int ms = 30000,
                         QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
{
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(channels);
    desktop::Current().start(p, program, {});
    return p.waitForStarted(ms);
}

#ifdef PASTREL_EXE
// The real program (PASTREL_EXE, the test's build of it) in a program folder of its own (app/)
// with private folders beside it, all under a temporary root, on the test's desktop: what the
// process tests set up alike.
class ProgramUnderTest {
public:
    ~ProgramUnderTest()
    {
        if (withWindowManager_)
            desktop::Current().stopWindowManager();
    }

    // Lays out the program folder with the files named (as CopyProgramFolder) and, when asked,
    // brings a window manager; "" when ready, else what went wrong.
    QString prepare(bool windowManager, std::initializer_list<const char*> files = {"tabctl32.ocx", "pastrel-keeper"})
    {
        if (!dir.isValid())
            return QStringLiteral("no temporary folder");
        if (windowManager) {
            withWindowManager_ = true;
            if (const QString why = desktop::Current().startWindowManager(dir.filePath(QStringLiteral("wm"))); !why.isEmpty())
                return why;
        }
        if (!CopyProgramFolder(QStringLiteral(PASTREL_EXE), appDir, files))
            return QStringLiteral("the program folder cannot be copied to ") + appDir;
        return {};
    }

    QProcessEnvironment environment() const { return PrivateFoldersEnvironment(dir.path()); }

    bool launch(QProcess& p) const { return launch(p, environment()); }
    bool launch(QProcess& p, const QProcessEnvironment& env,
                QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) const
    {
        desktop::Current().handOver(dir.path());
        return StartProgram(p, appDir + QStringLiteral("/pastrel"), env, 30000, channels);
    }

    QTemporaryDir dir;
    const QString appDir = dir.filePath(QStringLiteral("app"));
    const QString ini = dir.filePath(QStringLiteral("config/Pastrel/Pastrel.ini"));

private:
    bool withWindowManager_ = false;
};
#endif
