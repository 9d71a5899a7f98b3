#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

// One entry of a sound list. The kind is kept with it, so a file named "[x].wav" or a folder
// named "-a-" is told from a folder or a drive by what it is, not by its first characters.
struct SoundEntry {
    enum class Kind { None, File, Parent, Folder, Drive };
    Kind kind = Kind::None;
    QString name; // the file or folder as held (ByteText form), or the drive letter

    // "<なし>", the file name, "[..]", "[name]" or "[-x-]".
    QString text() const;
    // Folders, the parent and drives: the entries that open rather than pick.
    bool opens() const { return kind == Kind::Parent || kind == Kind::Folder || kind == Kind::Drive; }
};

// The entries of the sound list or browser, in the order "<なし>", files, folders, drives.
// Files and folders arrive while a folder is walked; each kind keeps the file system's order.
class SoundList : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int size() const { return int(1 + files_.size() + folders_.size() + drives_.size()); }
    int fileCount() const { return int(files_.size()); }
    int folderCount() const { return int(folders_.size()); }
    SoundEntry entry(int row) const;
    QStringList texts() const;

    // "<なし>" alone, followed by the drives.
    void reset(const QStringList& driveLetters);
    // Adds files after the files, folders after the folders.
    void addFiles(const QStringList& names);
    void addFolders(const QList<SoundEntry>& folders);
    // The row of the file, or -1.
    int rowOfFile(const QString& name) const;

private:
    QStringList files_;
    QList<SoundEntry> folders_;
    QStringList drives_;
};
