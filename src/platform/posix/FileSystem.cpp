#include "platform/FileSystem.h"

#include "platform/Logging.h"
#include "platform/PlatformError.h"
#include "platform/posix/Descriptor.h"
#include "platform/posix/SystemError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace FileSystem {
namespace {
QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Between a temporary file's target name and its random part: no person names a file so.
const QString kTemporaryMark = QStringLiteral(".pastrel-save-");

// The system's own words for the log, which a user may paste into a report.
QString englishReason(int err)
{
    char buf[256];
    return QString::fromLocal8Bit(strerror_r(err, buf, sizeof buf));
}

// what: the English for the log ("Cannot write"); whatFailed: the user's text.
[[noreturn]] void fail(const char* what, const QString& path, const QString& whatFailed, int err)
{
    qCWarning(lcFiles).noquote() << what << path << ":" << englishReason(err);
    throw PlatformError(SystemError::message(whatFailed, err));
}

QString cannotOpen(const QString& path) { return QStringLiteral(u"ファイル「%1」を開けません").arg(path); }
QString cannotRead(const QString& path) { return QStringLiteral(u"ファイル「%1」を読み込めません").arg(path); }
QString cannotWrite(const QString& path) { return QStringLiteral(u"ファイル「%1」に書き込めません").arg(path); }
QString cannotRemove(const QString& path) { return QStringLiteral(u"ファイル「%1」を削除できません").arg(path); }

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral(u"フォルダ");
    if (S_ISFIFO(mode))
        return QStringLiteral(u"名前付きパイプ");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral(u"デバイス");
    if (S_ISSOCK(mode))
        return QStringLiteral(u"ソケット");
    if (S_ISLNK(mode))
        return QStringLiteral(u"シンボリックリンク");
    return QStringLiteral(u"特殊なファイル");
}

// "「path」はファイルではなくフォルダのため、書き込みませんでした。"
[[noreturn]] void notAFile(const QString& path, mode_t mode, const char16_t* notDone)
{
    qCWarning(lcFiles).noquote() << "Not an ordinary file, left alone:" << path << QStringLiteral("(mode %1)").arg(mode & S_IFMT, 0, 8);
    throw PlatformError(QStringLiteral(u"「%1」はファイルではなく%2のため、%3。").arg(path, kindOf(mode), QString::fromUtf16(notDone)));
}

FileStamp stampFrom(const struct stat& st)
{
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    // Only setting it reads it; this changes it for the whole process for a moment.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Reads what is there up to size bytes; 0 at the end of the file.
qsizetype readSome(int fd, char* into, qsizetype size, const QString& path)
{
    for (;;) {
        const ssize_t n = ::read(fd, into, size_t(std::min<qsizetype>(size, qsizetype(1) << 30)));
        if (n >= 0)
            return n;
        if (errno != EINTR)
            fail("Cannot read", path, cannotRead(path), errno);
    }
}

// Writes all of data; the first error's number, or 0.
int writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(std::min<qsizetype>(left, qsizetype(1) << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO; // no progress and no reason given
        p += n;
        left -= n;
    }
    return 0;
}
} // namespace

bool isPresent(const QString& path)
{
    struct stat st;
    if (::lstat(native(path).constData(), &st) != 0)
        return false;
    return S_ISREG(st.st_mode) && !QFileInfo(path).fileName().startsWith(u'.');
}

bool isOwnFile(const QString& path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid();
}

bool exists(const QString& path) { return QFileInfo::exists(path); }

std::optional<FileStamp> stampOf(const QString& path)
{
    struct stat st;
    if (::lstat(native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return stampFrom(st);
}

QByteArray readAll(const QString& path, std::optional<FileStamp>* stamp, Links links)
{
    // No following of a link unless asked, and no waiting for a writer should a FIFO have been
    // put there.
    const int follow = links == Links::Follow ? 0 : O_NOFOLLOW;
    const Descriptor fd(::open(native(path).constData(), O_RDONLY | follow | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        // A missing file is what many callers ask about (no settings yet): not worth a line.
        if (errno == ENOENT)
            throw PlatformError(SystemError::message(cannotOpen(path), errno));
        fail("Cannot open", path, cannotOpen(path), errno);
    }
    struct stat before;
    if (::fstat(fd.get(), &before) != 0)
        fail("Cannot read", path, cannotRead(path), errno);
    if (!S_ISREG(before.st_mode))
        notAFile(path, before.st_mode, u"読み込みませんでした");

    // One buffer of the file's size: a growing buffer would need twice the memory for a
    // large memory.
    QByteArray data(qsizetype(before.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == data.size()) {
            // Anything past the size at opening was added since.
            char more[65536];
            const qsizetype n = readSome(fd.get(), more, sizeof more, path);
            if (n == 0)
                break;
            data.append(more, n);
            got += n;
            continue;
        }
        const qsizetype n = readSome(fd.get(), data.data() + got, data.size() - got, path);
        if (n == 0) {
            data.truncate(got);
            break;
        }
        got += n;
    }

    if (stamp) {
        struct stat after;
        const bool same = ::fstat(fd.get(), &after) == 0 && stampFrom(after) == stampFrom(before);
        *stamp = same ? std::optional(stampFrom(after)) : std::nullopt;
    }
    return data;
}

PendingFile::PendingFile(const QString& path, const QByteArray& data) : path_(path)
{
    const QByteArray target = native(path);
    struct stat former;
    bool replacing = false; // an ordinary file, whose permissions the new one keeps
    if (::lstat(target.constData(), &former) == 0) {
        replacing = S_ISREG(former.st_mode);
        // A link is replaced by the new file, never written through; anything else is left alone.
        if (!replacing && !S_ISLNK(former.st_mode))
            notAFile(path, former.st_mode, u"書き込みませんでした");
        // The rename would replace a read-only file as well; its owner made it so to keep it.
        if (replacing && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
            fail("Cannot write (not writable)", path, cannotWrite(path), errno);
    } else if (errno != ENOENT) {
        fail("Cannot write (cannot look at the file)", path, cannotWrite(path), errno);
    }

    const QFileInfo info(path);
    // Hidden, so that a copy killed before the rename leaves nothing that looks like a memory,
    // and marked, so that what is removed later as left over is only ever one of ours.
    QByteArray temp = native(info.absolutePath() + QStringLiteral("/.") + info.fileName() + kTemporaryMark
                             + QStringLiteral("XXXXXX"));
    fd_ = ::mkostemp(temp.data(), O_CLOEXEC); // mode 0600 until it is complete
    if (fd_ < 0)
        fail("Cannot write (no temporary file beside it)", path, cannotWrite(path), errno);
    temp_ = temp;

    int err = writeAll(fd_, data);
    const mode_t mode = replacing ? (former.st_mode & 0777) : (0666 & ~currentUmask());
    if (!err && ::fchmod(fd_, mode) != 0)
        err = errno;
    if (err) {
        discard();
        fail("Cannot write", path, cannotWrite(path), err);
    }
    // Only a start: commit's fsync waits for it and reports what went wrong.
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : path_(std::move(other.path_)), temp_(std::exchange(other.temp_, {})), fd_(std::exchange(other.fd_, -1))
{
}

PendingFile::~PendingFile() { discard(); }

void PendingFile::discard()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    if (!temp_.isEmpty())
        ::unlink(std::exchange(temp_, {}).constData());
}

void PendingFile::commit(FolderSync folderSync)
{
    int err = ::fsync(fd_) != 0 ? errno : 0;
    // Some file systems report a failed write only here.
    if (::close(std::exchange(fd_, -1)) != 0 && !err)
        err = errno;
    if (!err && ::rename(temp_.constData(), native(path_).constData()) != 0)
        err = errno;
    if (err) {
        discard();
        fail("Cannot write (fsync, close or rename failed)", path_, cannotWrite(path_), err);
    }
    temp_.clear();

    // The rename itself reaches the disk with the folder.
    if (folderSync == FolderSync::Now)
        syncFolder(QFileInfo(path_).absolutePath());
}

void writeAtomic(const QString& path, const QByteArray& data, FolderSync folderSync)
{
    PendingFile(path, data).commit(folderSync);
}

void syncFolder(const QString& folder)
{
    const Descriptor dir(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || (::fsync(dir.get()) != 0 && errno != EINVAL && errno != ENOTSUP))
        fail("Cannot sync the folder", folder,
             QStringLiteral(u"フォルダ「%1」のファイルを書き込みましたが、ディスクへの記録を確かめられません").arg(folder), errno);
}

void removeFile(const QString& path)
{
    const QByteArray name = native(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return;
        fail("Cannot remove", path, cannotRemove(path), errno);
    }
    // A link goes as a link; its target is not touched.
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        notAFile(path, st.st_mode, u"削除しませんでした");
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        fail("Cannot remove", path, cannotRemove(path), errno);
}

void removeStaleTemporaries(const QString& folder, const QStringList& fileNames, int minAgeSec)
{
    // writeAtomic's names: "." + the file's name + the mark + the six characters mkostemp chose.
    // Anything else, however much it looks like one ("pttxt1.dat.backup"), is the user's.
    const QDir dir(folder);
    const QStringList candidates = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qsizetype tail = kTemporaryMark.size() + 6;
    for (const QString& name : candidates) {
        if (name.size() < 2 + tail || !name.startsWith(u'.') || QStringView(name).right(tail).left(kTemporaryMark.size()) != kTemporaryMark)
            continue;
        if (!fileNames.contains(name.mid(1, name.size() - 1 - tail)))
            continue;
        const QStringView suffix = QStringView(name).right(6);
        if (!std::all_of(suffix.begin(), suffix.end(), [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); }))
            continue;
        const QByteArray path = native(dir.filePath(name));
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || now - qint64(st.st_mtime) < minAgeSec)
            continue;
        if (::unlink(path.constData()) != 0 && errno != ENOENT) {
            const int err = errno;
            qCWarning(lcFiles).noquote() << "Cannot remove a stale temporary file, left in place:" << dir.filePath(name)
                                         << ":" << englishReason(err);
        }
    }
}

bool isWritableDir(const QString& dir)
{
    if (!QFileInfo(dir).isDir())
        return false;
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".pastrel-probe-XXXXXX")));
    return probe.open();
}

bool makePrivateFolder(const QString& dir)
{
    const QString path = QDir::cleanPath(QDir(dir).absolutePath());
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).path();
    if (parent != path && !makePrivateFolder(parent))
        return false;
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) == 0)
        return true;
    const int err = errno;
    if (err == EEXIST && QFileInfo(path).isDir())
        return true;
    qCWarning(lcFiles).noquote() << "Cannot make the folder" << path << ":" << englishReason(err);
    return false;
}

} // namespace FileSystem
