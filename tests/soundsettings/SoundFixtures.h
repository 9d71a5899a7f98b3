#pragma once

#include "TestFiles.h"

#include "core/AppState.h"
#include "platform/PathStyle.h"
#include "platform/PlatformError.h"
#include "sound/FolderWalk.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <QtEndian>
#include <ostream>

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
    QStringList walked;                      // folders walked, in order
    QStringList madeCurrent;

    std::unique_ptr<FolderWalk> walk(const QString& folder, bool withFolders) override
    {
        walked << folder;
        QList<FolderItem> items;
        for (const FolderItem& i : content.value(folder))
            if (withFolders || !i.isFolder)
                items << i;
        return std::make_unique<Walk>(items, itemsPerSlice);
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
        Walk(QList<FolderItem> items, int perSlice) : items_(std::move(items)), perSlice_(perSlice) {}
        bool next(QList<FolderItem>& out, const QDeadlineTimer&) override
        {
            for (int n = 0; n < perSlice_ && at_ < items_.size(); ++n)
                out << items_.at(at_++);
            return at_ < items_.size();
        }

    private:
        QList<FolderItem> items_;
        int perSlice_;
        qsizetype at_ = 0;
    };
};

inline FolderItem wavItem(const char* name) { return {QString::fromUtf8(name), false}; }
inline FolderItem folderItem(const char* name) { return {QString::fromUtf8(name), true}; }
