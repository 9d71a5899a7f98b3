#pragma once

#include <QByteArray>
#include "WaitFor.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <xcb/xcb.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

// xclip as the other program on the clipboard. The event loop keeps running while it
// works, since our own process may be the owner it asks.
class XclipTool {
public:
    ~XclipTool()
    {
        for (auto& p : owners_) {
            p->kill();
            p->waitForFinished(2000);
        }
    }

    // Offers data on the clipboard under one target until another owner takes it.
    void offer(const QByteArray& data, const QString& target = QStringLiteral("UTF8_STRING"))
    {
        // Qt learns of the new owner from the X server; wait for that too, or it may still
        // answer from the old owner's list of formats.
        bool changed = false;
        QMetaObject::Connection c = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged,
                                                     [&changed] { changed = true; });
        const quint32 before = clipboardOwner();
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                           QStringLiteral("clipboard"), QStringLiteral("-t"), target,
                                           QStringLiteral("-i")});
        p->waitForStarted();
        p->write(data);
        p->closeWriteChannel();
        owners_.push_back(std::move(p));
        // Wait until it has taken the selection.
        // Wait until it owns the clipboard and answers: a previous owner may offer the same
        // target, and a late change notice about it may come in meanwhile.
        waitFor([&] {
            const quint32 now = clipboardOwner();
            return now != 0 && now != before;
        }, 10000);
        waitFor([&] { return targets().contains(target); }, 5000);
        waitFor([&] { return changed; }, 1000);
        QObject::disconnect(c);
    }

    QByteArray read(const QString& target = QStringLiteral("UTF8_STRING"), int* exitCode = nullptr)
    {
        return run({QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                    QStringLiteral("-t"), target},
                   exitCode);
    }

    QStringList targets()
    {
        int code = 0;
        const QByteArray out = read(QStringLiteral("TARGETS"), &code);
        if (code != 0)
            return {};
        return QString::fromLatin1(out).split(u'\n', Qt::SkipEmptyParts);
    }

    // The window owning the clipboard, asked on a connection of our own; 0 for none.
    static quint32 clipboardOwner()
    {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        quint32 owner = 0;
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
    QByteArray run(const QStringList& args, int* exitCode)
    {
        QProcess p;
        p.start(QStringLiteral("xclip"), args);
        p.waitForStarted();
        QElapsedTimer t;
        t.start();
        while (p.state() != QProcess::NotRunning && t.elapsed() < 5000) {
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

    std::vector<std::unique_ptr<QProcess>> owners_;
};
