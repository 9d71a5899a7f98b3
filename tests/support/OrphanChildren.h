#pragma once

#include "TestFiles.h"

#include <QDir>
#include <QList>
#include <QStringList>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Helper programs the program under test leaves running (its clipboard keepers) are started
// detached; as the subreaper of our descendants (PR_SET_CHILD_SUBREAPER) we become their
// parent, so that a test finds them by name among its own children and ends them.
inline QList<pid_t> runningChildrenNamed(const QByteArray& name)
{
    QList<pid_t> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool number = false;
        const pid_t pid = pid_t(e.toInt(&number));
        if (!number)
            continue;
        const QByteArray stat = bytesOf(QStringLiteral("/proc/%1/stat").arg(pid));
        const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
        if (open < 0 || close < 0)
            continue;
        const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
        if (stat.mid(open + 1, close - open - 1) != name || rest.size() < 2 || rest[1].toInt() != int(::getpid()))
            continue;
        // One that ended is reaped here, or it would stay a zombie of ours.
        if (rest[0] == "Z")
            ::waitpid(pid, nullptr, WNOHANG);
        else
            found.append(pid);
    }
    return found;
}
