#pragma once

#include "TestFiles.h"

#include "core/AppState.h"
#include "platform/PathStyle.h"
#include "platform/PlatformError.h"
#include "sound/FolderWalk.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtEndian>
#include <ostream>

#include <fcntl.h>
#include <ftw.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << "[\"" << l.join(QStringLiteral("\", \"")).toStdString() << "\"]";
}

// A short, valid PCM WAV file (8 kHz mono 16-bit, 10 ms of a tone).
inline QByteArray wavBytes()
{
    const int samples = 80;
    QByteArray data(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16((i % 16 < 8) ? 8000 : -8000), data.data() + 2 * i);
    QByteArray w;
    auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        w.append(b, 4);
    };
    auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        w.append(b, 2);
    };
    w += "RIFF";
    u32(36 + quint32(data.size()));
    w += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    w += "data";
    u32(quint32(data.size()));
    w += data;
    return w;
}

// A program folder of its own in a temporary folder: AppDir, WindowsDir and SystemDir,
// with media/chord.wav and media/tada.wav as the build lays them out.
class ProgramFolder {
public:
    ProgramFolder()
    {
        const QString root = QDir(dir_.path()).canonicalPath();
        folders.AppDir = root + u'/';
        folders.WindowsDir = folders.AppDir;
        folders.SystemDir = folders.AppDir;
        folders.MemoryDir = folders.AppDir;
        addWav(QStringLiteral("media/chord.wav"));
        addWav(QStringLiteral("media/tada.wav"));
    }
    // The toolkit cannot remove names that are not UTF-8: the tree goes by its bytes.
    ~ProgramFolder()
    {
        ::nftw(QFile::encodeName(dir_.path()).constData(),
               [](const char* p, const struct stat*, int kind, FTW*) {
                   if (kind == FTW_DP)
                       ::rmdir(p);
                   else
                       ::unlink(p);
                   return 0;
               },
               16, FTW_DEPTH | FTW_PHYS);
    }
    QString path(const QString& relative) const { return folders.AppDir + relative; }
    void addWav(const QString& relative) const { putBytes(path(relative), wavBytes()); }
    void addFile(const QString& relative, const QByteArray& bytes = "x") const { putBytes(path(relative), bytes); }
    void addFolder(const QString& relative) const { QDir().mkpath(path(relative)); }

    Folders folders;

private:
    QTemporaryDir dir_;
};

// Folders in memory, listed in the order given, a few items per slice, with drives that
// may fail. Records what the rules asked.
class FakeFolderSource : public FolderSource {
public:
    QMap<QString, QList<FolderItem>> content; // folder (ending in '/') -> its items
    int itemsPerSlice = 1000;
    QStringList driveLetters;
    QMap<QString, QString> driveFolders;     // letter -> current folder
    QMap<QString, QString> driveErrors;      // letter -> error text
    QMap<QString, QString> folderErrors;     // folder -> why it cannot be read
    QStringList walked;                      // folders walked, in order
    QStringList madeCurrent;

    std::unique_ptr<FolderWalk> walk(const QString& folder, bool withFolders) override
    {
        walked << folder;
        QList<FolderItem> items;
        for (const FolderItem& i : content.value(folder))
            if (withFolders || !i.isFolder)
                items << i;
        return std::make_unique<Walk>(items, itemsPerSlice, folderErrors.value(folder));
    }
    QStringList drives() override { return driveLetters; }
    QString currentFolderOfDrive(const QString& letter) override
    {
        if (driveErrors.contains(letter))
            throw PlatformError(driveErrors.value(letter));
        return driveFolders.value(letter);
    }
    void setCurrentFolderOfDrive(const QString& folder) override { madeCurrent << folder; }

private:
    class Walk : public FolderWalk {
    public:
        Walk(QList<FolderItem> items, int perSlice, QString error)
            : items_(std::move(items)), perSlice_(perSlice), error_(std::move(error))
        {
        }
        bool next(QList<FolderItem>& out, const QDeadlineTimer&) override
        {
            for (int n = 0; n < perSlice_ && at_ < items_.size(); ++n)
                out << items_.at(at_++);
            return at_ < items_.size();
        }
        QString error() const override { return error_; }

    private:
        QList<FolderItem> items_;
        int perSlice_;
        QString error_;
        qsizetype at_ = 0;
    };
};

inline FolderItem wavItem(const char* name) { return {QString::fromUtf8(name), false}; }
inline FolderItem folderItem(const char* name) { return {QString::fromUtf8(name), true}; }

// Makes a file or folder by its raw name bytes (which need not be UTF-8).
inline bool makeRawFile(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return ok;
}
inline bool makeRawFolder(const QByteArray& path) { return ::mkdir(path.constData(), 0755) == 0; }

// File access as an ordinary user on this thread while it lives: as root, the file system
// user becomes "nobody", which also drops root's right to read any folder; reverted at the
// end. An ordinary user needs nothing. works() tells whether a folder of mode 000 is now
// unreadable (a test skips, saying so, when it is not).
class AsOrdinaryUser {
public:
    explicit AsOrdinaryUser(const QString& lockedFolder)
    {
        if (::geteuid() == 0) {
            ::setfsgid(65534);
            ::setfsuid(65534);
            switched_ = true;
        }
        const int fd = ::open(QFile::encodeName(lockedFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        works_ = fd < 0 && errno == EACCES;
        if (fd >= 0)
            ::close(fd);
    }
    ~AsOrdinaryUser()
    {
        if (switched_) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;
    bool works() const { return works_; }

private:
    bool switched_ = false;
    bool works_ = false;
};
