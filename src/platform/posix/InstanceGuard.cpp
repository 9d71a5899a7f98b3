/*
 * Detects other running copies through flock on a shared lock file. Each copy keeps a shared lock
 * by calling hold(), and anotherRunning() probes with an exclusive one. The file's existence means
 * nothing, as the kernel drops a lock once its descriptors are closed, even after a crash. Without
 * a lock file every call does nothing and a start is allowed.
 */
#include "platform/posix/InstanceGuard.h"

#include "platform/Logging.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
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
    // Close-on-exec keeps a launched program from inheriting the descriptor, and with it the lock.
    fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        const int err = errno;
        qCWarning(lcFiles).noquote() << "Cannot make the single-copy lock file, a second copy is not kept out:" << path_
                                     << ":" << QString::fromLocal8Bit(std::strerror(err));
    }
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
        // LOCK_NB returns EWOULDBLOCK at once instead of waiting for the other copy to quit.
        r = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    // The exclusive lock stays on fd_ after success, until hold() turns it into a shared one or
    // release() drops it.
    if (r == 0)
        return false;
    const int err = errno;
    if (err == EWOULDBLOCK)
        return true;
    qCWarning(lcFiles).noquote() << "Cannot take the single-copy lock, starting anyway:" << path_ << ":"
                                 << QString::fromLocal8Bit(std::strerror(err));
    return false;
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
