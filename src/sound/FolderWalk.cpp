#include "sound/FolderWalk.h"

#include "platform/PlatformError.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {
class DiskWalk : public FolderWalk {
public:
    DiskWalk(const QString& folder, bool withFolders)
        // Every entry comes back one at a time, hidden and special ones too, and is judged
        // here: with a name filter the iterator would skip any number of entries in one call.
        : it_(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDot),
          withFolders_(withFolders),
          atRoot_(QDir(folder).isRoot())
    {
    }

    bool next(QList<FolderItem>& out, const QDeadlineTimer& deadline) override
    {
        while (it_.hasNext()) {
            it_.next();
            const QFileInfo info = it_.fileInfo();
            const QString name = info.fileName();
            if (name == u"..") {
                if (withFolders_ && !atRoot_)
                    out.append({name, true});
            } else if (!name.startsWith(u'.')) {
                // isFile and isDir follow links: a link to a sound is a sound. FIFOs, devices
                // and sockets are neither.
                if (info.isFile() && name.endsWith(u".wav", Qt::CaseInsensitive))
                    out.append({name, false});
                else if (withFolders_ && info.isDir())
                    out.append({name, true});
            }
            if (deadline.hasExpired())
                return it_.hasNext();
        }
        return false;
    }

private:
    QDirIterator it_;
    bool withFolders_;
    bool atRoot_;
};
} // namespace

std::unique_ptr<FolderWalk> DiskFolderSource::walk(const QString& folder, bool withFolders)
{
    return std::make_unique<DiskWalk>(folder, withFolders);
}

#ifdef Q_OS_WIN
QStringList DiskFolderSource::drives()
{
    QStringList letters;
    for (const QFileInfo& d : QDir::drives())
        letters << d.path().left(1).toLower();
    return letters;
}

QString DiskFolderSource::currentFolderOfDrive(const QString& letter)
{
    const QString root = letter + QStringLiteral(":/");
    if (!QDir(root).isReadable())
        throw PlatformError(QStringLiteral(u"ドライブ %1: を読み込めません。").arg(letter.toUpper()));
    // "x:" alone names the current folder of drive x.
    return QDir::toNativeSeparators(QFileInfo(letter + u':').absoluteFilePath());
}

void DiskFolderSource::setCurrentFolderOfDrive(const QString& folder) { QDir::setCurrent(folder); }
#else
// POSIX has no drives: the list is empty, so neither of these is ever asked.
QStringList DiskFolderSource::drives() { return {}; }

QString DiskFolderSource::currentFolderOfDrive(const QString& letter)
{
    throw PlatformError(QStringLiteral(u"ドライブ %1: はありません。").arg(letter.toUpper()));
}

void DiskFolderSource::setCurrentFolderOfDrive(const QString&) {}
#endif
