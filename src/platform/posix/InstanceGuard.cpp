#include "platform/posix/InstanceGuard.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString InstanceGuard::defaultLockPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("pastrel.lock"));
}

InstanceGuard::InstanceGuard(const QString& lockPath) : path_(lockPath)
{
    fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

InstanceGuard::~InstanceGuard()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool InstanceGuard::anotherRunning()
{
    if (fd_ < 0)
        return false; // no lock file can be made: never refuse a start for that
    // An exclusive lock is only granted while no other copy holds its shared one.
    int r;
    do {
        r = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r == 0)
        return false;
    return errno == EWOULDBLOCK;
}

void InstanceGuard::hold()
{
    if (fd_ >= 0)
        ::flock(fd_, LOCK_SH);
}

void InstanceGuard::release()
{
    if (fd_ >= 0)
        ::flock(fd_, LOCK_UN);
}
