#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A small tmpfs of its own, mounted for the life of the object: a disk that really fills up.
// Mounting needs root; unavailable() says why it is not there otherwise.
class SmallDisk {
public:
    explicit SmallDisk(const char* size)
    {
        if (geteuid() != 0) {
            why_ = QStringLiteral("mounting a small tmpfs needs root");
            return;
        }
        path_ = base_.filePath(QStringLiteral("disk"));
        QDir().mkdir(path_);
        const QByteArray options = QByteArray("size=") + size + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            why_ = QStringLiteral("cannot mount a tmpfs here: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Fills the disk to its last byte with a hidden file; returns its path.
    QString fill() const
    {
        const QString filler = path_ + QStringLiteral("/.filler");
        const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return QString();
        const QByteArray block(65536, 'f');
        for (qsizetype size = block.size(); size > 0;)
            if (::write(fd, block.constData(), size_t(size)) < 0)
                size /= 2;
        ::close(fd);
        return filler;
    }

    // Empty when the disk is there.
    const QString& unavailable() const { return why_; }
    const QString& path() const { return path_; }

private:
    QTemporaryDir base_;
    QString path_;
    QString why_;
    bool mounted_ = false;
};
