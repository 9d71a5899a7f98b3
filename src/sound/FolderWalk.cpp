#include "sound/FolderWalk.h"

#include "platform/PlatformError.h"
#include "platform/posix/FolderListing.h"

#include <QDir>
#include <QFileInfo>

namespace {
class DiskWalk : public FolderWalk {
public:
    // Every entry comes back one at a time, hidden and special ones too, and is judged here:
    // a filtering listing would skip any number of entries in one call.
    DiskWalk(const QString& folder, bool withFolders) : listing_(folder), withFolders_(withFolders)
    {
        // A folder that cannot be read, or is gone, still offers its parent: without drives
        // the browser would have no way out.
        if (withFolders_ && !listing_.isRoot() && (listing_.missing() || !listing_.error().isEmpty()))
            parentFirst_ = true;
    }

    bool next(QList<FolderItem>& out, const QDeadlineTimer& deadline) override
    {
        if (parentFirst_) {
            parentFirst_ = false;
            out.append({QStringLiteral(".."), true});
        }
        while (const std::optional<FolderListing::Entry> entry = listing_.next()) {
            const QString& name = entry->name;
            if (name == u"..") {
                if (withFolders_ && !listing_.isRoot())
                    out.append({name, true});
            } else if (!name.startsWith(u'.')) {
                // Links are followed: a link to a sound is a sound. FIFOs, devices and sockets
                // are neither file nor folder.
                if (entry->kind == FolderListing::Kind::File && name.endsWith(u".wav", Qt::CaseInsensitive))
                    out.append({name, false});
                else if (withFolders_ && entry->kind == FolderListing::Kind::Folder)
                    out.append({name, true});
            }
            if (deadline.hasExpired())
                return true;
        }
        return false;
    }

    QString error() const override { return listing_.error(); }

private:
    FolderListing listing_;
    bool withFolders_;
    bool parentFirst_ = false;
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
