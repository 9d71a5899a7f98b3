#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Files and folders. Failures throw PlatformError with a text for the user that names the file
// and the cause.
//
// Memory files are never read or written through a symbolic link: a link in their place may
// point anywhere (a system file when run as root), so it counts as no file for reading, is
// replaced by an ordinary file when written and is removed as a link. Folders, FIFOs and
// devices in a file's place are never opened, replaced or removed.
namespace FileSystem {
// What identifies one version of a file: a rewrite by anyone changes it.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// An ordinary file (not a link, folder, FIFO or device) whose name does not begin with a dot.
bool isPresent(const QString& path);
// An ordinary file at path itself (links not followed) that the user running us owns.
bool isOwnFile(const QString& path);
bool exists(const QString& path);
// The stamp of the ordinary file at path itself (links not followed); none for anything else.
std::optional<FileStamp> stampOf(const QString& path);
// Whether a link in a file's place is followed: memory files never are; a file other programs
// keep (a linked lpoptions) may be one.
enum class Links { Refuse, Follow };
// The bytes of an ordinary file; a link (unless followed), FIFO, device or folder is refused
// without waiting. stamp, when given, receives the stamp of what was read, or none if the file
// changed while it was being read.
QByteArray readAll(const QString& path, std::optional<FileStamp>* stamp = nullptr, Links links = Links::Refuse);
// When the folder's own record of a replaced file reaches the disk: at once, or with one
// syncFolder after a batch of files (each file's bytes are on the disk before it replaces the
// former one either way, so a crash leaves the one or the other whole).
enum class FolderSync { Now, Later };
// Replaces the file atomically: on any failure the former file stays whole and no temporary
// file is left. A link in the file's place is replaced by the file, never written through.
// The file keeps the former file's permissions.
void writeAtomic(const QString& path, const QByteArray& data, FolderSync folderSync = FolderSync::Now);
// writeAtomic in two halves, so the disk writes one file while the caller prepares the next:
// the constructor writes the bytes beside the file and starts them on their way to the disk,
// commit() waits until they are there and puts them in the file's place. One that is never
// committed leaves the former file and no temporary file. Both halves throw as writeAtomic.
class PendingFile {
public:
    PendingFile(const QString& path, const QByteArray& data);
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&&) = delete;
    ~PendingFile();
    void commit(FolderSync folderSync = FolderSync::Now);

private:
    void discard();

    QString path_;
    QByteArray temp_; // empty once committed or discarded
    int fd_ = -1;
};
// Has the files replaced and removed in the folder recorded on the disk.
void syncFolder(const QString& folder);
// Removes the file if it is there; a missing file is no failure. A link is removed as a link.
void removeFile(const QString& path);
// Removes the temporary files writeAtomic left in the folder for the named files when its
// process was killed before the rename (".pttxt1.dat.pastrel-save-Ab12Cd"; no other name, so a
// user's ".pttxt1.dat.backup" stays): ordinary files only, untouched for at least minAgeSec
// (another copy of the program may be writing one right now). Never fails: what cannot be
// removed stays.
void removeStaleTemporaries(const QString& folder, const QStringList& fileNames, int minAgeSec);
// True when files can be created in the folder.
bool isWritableDir(const QString& dir);
// Makes the folder and each missing folder above it readable and writable for the user alone
// (a folder already there keeps its permissions). False when it cannot be made.
bool makePrivateFolder(const QString& dir);
} // namespace FileSystem
