#pragma once

#include "WaitFor.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <memory>
#include <unistd.h>
#include <vector>

// Points WAYLAND_DISPLAY (for us and every client we start) at the private compositor of
// scripts/sway.sh, never at a desktop's own; false when none was started.
inline bool usePrivateCompositor()
{
    const QByteArray socket = qgetenv("PASTREL_WAYLAND_DISPLAY");
    if (socket.isEmpty())
        return false;
    qputenv("WAYLAND_DISPLAY", socket);
    return true;
}

// Starts a client of the private compositor (scripts/sway.sh) as the user that runs it: as
// root, through setpriv as SWAY_USER, since the compositor and its clients refuse root.
inline void startWaylandClient(QProcess& p, const QString& program, const QStringList& args)
{
    const QString user = qEnvironmentVariable("SWAY_USER");
    if (::geteuid() == 0 && !user.isEmpty()) {
        p.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=") + user, QStringLiteral("--regid=nogroup"),
                                                       QStringLiteral("--clear-groups"), QStringLiteral("--"), program}
                                               + args);
    } else {
        p.start(program, args);
    }
    p.waitForStarted();
}

// Runs the client to its end while our event loop answers (our own process may be the owner
// it reads from); its standard output, or a null array when it failed or hung.
inline QByteArray runWaylandClient(const QString& program, const QStringList& args, int* exitCode = nullptr,
                                   int ms = 10000)
{
    QProcess p;
    startWaylandClient(p, program, args);
    p.closeWriteChannel();
    QByteArray out;
    const bool ended = waitFor([&] {
        out += p.readAllStandardOutput();
        return p.state() == QProcess::NotRunning;
    }, ms);
    if (!ended) {
        p.kill();
        p.waitForFinished(2000);
    }
    out += p.readAllStandardOutput();
    if (exitCode)
        *exitCode = ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? out : QByteArray();
}

// wl-copy and wl-paste as the other program on the clipboard. Each wl-copy stays in front
// until another program takes the clipboard, so that it is ended by its pid at the end.
class WlClipboardTool {
public:
    ~WlClipboardTool()
    {
        for (auto& p : owners_) {
            p->kill();
            p->waitForFinished(2000);
        }
    }

    // Offers data under one type; returns once the compositor lists that type.
    bool offer(const QByteArray& data, const QByteArray& mime)
    {
        runWaylandClient(QStringLiteral("wl-copy"), {QStringLiteral("--clear")});
        auto p = std::make_unique<QProcess>();
        startWaylandClient(*p, QStringLiteral("wl-copy"),
                           {QStringLiteral("--foreground"), QStringLiteral("--type"), QString::fromLatin1(mime)});
        p->write(data);
        p->closeWriteChannel();
        owners_.push_back(std::move(p));
        return waitFor([&] { return types().contains(mime); }, 10000);
    }

    QList<QByteArray> types()
    {
        return runWaylandClient(QStringLiteral("wl-paste"), {QStringLiteral("--list-types")}).split('\n');
    }

    // The data of one type as wl-paste gets it; null when it failed.
    QByteArray read(const QByteArray& mime, int* exitCode = nullptr)
    {
        return runWaylandClient(QStringLiteral("wl-paste"),
                                {QStringLiteral("--no-newline"), QStringLiteral("--type"), QString::fromLatin1(mime)},
                                exitCode);
    }

private:
    std::vector<std::unique_ptr<QProcess>> owners_;
};
