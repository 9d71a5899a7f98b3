#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// One entry a sound list may show: a sound file, or a folder to open ("..": the parent). Names
// are in ByteText form: one that is not UTF-8 keeps its bytes.
struct FolderItem {
    QString name;
    bool isFolder = false;
    bool operator==(const FolderItem&) const = default;
};

// One walk through one folder, taken a slice at a time so that a huge or slow folder never
// holds the dialog: each call returns what it found before the deadline.
class FolderWalk {
public:
    virtual ~FolderWalk() = default;
    // Appends the next items; false once the walk has ended. A folder that cannot be read, or
    // is gone, ends at once with its parent alone (when asked for folders).
    virtual bool next(QList<FolderItem>& out, const QDeadlineTimer& deadline) = 0;
    // Why the folder could not be read, or not to its end, for the user; empty while it
    // could. A folder that is gone is no error: it simply has nothing.
    virtual QString error() const { return {}; }
};

// Where the sound dialogs list files, folders and drives.
class FolderSource {
public:
    virtual ~FolderSource() = default;
    // The sound files (plain files matching "*.wav", any case, not hidden) of the folder, in
    // the file system's order; with folders, also its sub-folders that are not hidden, and ".."
    // unless the folder is a root. The folder is in ByteText form.
    virtual std::unique_ptr<FolderWalk> walk(const QString& folder, bool withFolders) = 0;
    // Drive letters, lower case; none where the file system has no drives.
    virtual QStringList drives() = 0;
    // The folder last made current on that drive; throws PlatformError when the drive cannot
    // be read (no medium).
    virtual QString currentFolderOfDrive(const QString& letter) = 0;
    // Makes the folder the current one of its drive; nothing where there are no drives.
    virtual void setCurrentFolderOfDrive(const QString& folder) = 0;
};

// The real file system.
class DiskFolderSource : public FolderSource {
public:
    std::unique_ptr<FolderWalk> walk(const QString& folder, bool withFolders) override;
    QStringList drives() override;
    QString currentFolderOfDrive(const QString& letter) override;
    void setCurrentFolderOfDrive(const QString& folder) override;
};
