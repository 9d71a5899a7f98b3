/*
 * Opens a folder once in the constructor and hands out its entries one by one. next() reads the
 * stream until its end or an error; both close it, so later calls return nothing. A caller tells
 * the outcomes apart afterwards through missing() and error(). Paths go to the system as encoded
 * bytes, and entry names come back decoded beside their raw bytes.
 */
#include "platform/posix/FolderListing.h"

#include "platform/posix/ByteText.h"
#include "platform/posix/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Runs of slashes are one slash to the system anyway; cut down, a stored name of thousands of
// them stays within the longest path the system takes.
QByteArray withSingleSlashes(const QByteArray& path)
{
    // A slash is dropped when the output already ends in one: "//a///b/" becomes "/a/b/".
    QByteArray out;
    out.reserve(path.size());
    for (char c : path)
        if (c != '/' || !out.endsWith('/'))
            out += c;
    return out;
}
} // namespace

FolderListing::FolderListing(const QString& folder) : folder_(folder)
{
    const QByteArray path = withSingleSlashes(ByteText::encode(folder));
    // Tested after the slashes are cut down, so "///" counts as the root too.
    root_ = path == "/";
    // A NUL inside the name would end the C string early and open a different folder.
    if (path.isEmpty() || path.contains('\0')) {
        missing_ = true;
        return;
    }
    // O_DIRECTORY refuses a FIFO or a device without opening it, so nothing waits.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail(errno);
        return;
    }
    dir_ = ::fdopendir(fd);
    if (!dir_) {
        // Saved first, since close may overwrite errno.
        const int err = errno;
        ::close(fd);
        fail(err);
    }
}

FolderListing::~FolderListing() { close(); }

void FolderListing::fail(int err)
{
    if (err == ENOENT || err == ENOTDIR) {
        missing_ = true;
    } else {
        // "/home/" is shown as "/home", while "/" alone stays.
        const QString shown = ByteText::forDisplay(folder_.size() > 1 && folder_.endsWith(u'/') ? folder_.chopped(1) : folder_);
        error_ = SystemError::message(QStringLiteral(u"フォルダ「%1」を読み込めません").arg(shown), err);
    }
    close();
}

void FolderListing::close()
{
    if (dir_)
        ::closedir(dir_);
    // Null makes a second close harmless, as when next() calls it after fail(), and ends the loop
    // in next().
    dir_ = nullptr;
}

std::optional<FolderListing::Entry> FolderListing::next()
{
    while (dir_) {
        // readdir returns null both at the end and on an error; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        const dirent* d = ::readdir(dir_);
        if (!d) {
            if (errno != 0)
                fail(errno);
            close();
            return std::nullopt;
        }
        const QByteArray bytes(d->d_name);
        if (bytes == ".")
            continue;
        Kind kind = Kind::Other;
        if (d->d_type == DT_REG) {
            kind = Kind::File;
        } else if (d->d_type == DT_DIR) {
            kind = Kind::Folder;
        } else if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
            // Some file systems give no type. Flags of 0 make fstatat follow links; a dangling
            // link fails there and stays Other.
            struct stat st{};
            if (::fstatat(::dirfd(dir_), d->d_name, &st, 0) == 0)
                kind = S_ISREG(st.st_mode) ? Kind::File : S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
        }
        return Entry{ByteText::decode(bytes), bytes, kind};
    }
    return std::nullopt;
}
