/*
 * Presents three separate lists as one run of rows behind a fixed row 0. No row numbers are
 * stored: entry(), the insertions and rowOfFile() each work them out from the list sizes, so a
 * change of order must reach all of them.
 */
#include "sound/SoundList.h"

#include "platform/posix/ByteText.h"

QString SoundEntry::text() const
{
    switch (kind) {
    case Kind::None: return QStringLiteral(u"<なし>");
    case Kind::File: return name;
    case Kind::Parent: return QStringLiteral("[..]");
    case Kind::Folder: return u'[' + name + u']';
    case Kind::Drive: return QStringLiteral("[-") + name + QStringLiteral("-]");
    }
    return name;
}

int SoundList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : size(); }

QVariant SoundList::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= size())
        return {};
    // A name that is not UTF-8 shows replacement marks; the entry keeps its bytes.
    return ByteText::forDisplay(entry(index.row()).text());
}

SoundEntry SoundList::entry(int row) const
{
    if (row <= 0)
        return {};
    // With 3 files, 2 folders and drives c and d, row 7 becomes 6, then 3 past the files, then 1
    // past the folders: drive d.
    row -= 1;
    if (row < files_.size())
        return {SoundEntry::Kind::File, files_.at(row)};
    row -= int(files_.size());
    if (row < folders_.size())
        return folders_.at(row);
    row -= int(folders_.size());
    return {SoundEntry::Kind::Drive, drives_.value(row)};
}

QStringList SoundList::texts() const
{
    QStringList t;
    for (int row = 0; row < size(); ++row)
        t << entry(row).text();
    return t;
}

void SoundList::reset(const QStringList& driveLetters)
{
    beginResetModel();
    files_.clear();
    folders_.clear();
    drives_ = driveLetters;
    endResetModel();
}

void SoundList::addFiles(const QStringList& names)
{
    // Qt takes the last row inclusively, so an empty insertion would end before it starts. With 2
    // files held and 3 added, the new rows are 3 to 5.
    if (names.isEmpty())
        return;
    const int first = int(1 + files_.size());
    beginInsertRows({}, first, first + int(names.size()) - 1);
    files_ += names;
    endInsertRows();
}

void SoundList::addFolders(const QList<SoundEntry>& folders)
{
    if (folders.isEmpty())
        return;
    const int first = int(1 + files_.size() + folders_.size());
    beginInsertRows({}, first, first + int(folders.size()) - 1);
    folders_ += folders;
    endInsertRows();
}

int SoundList::rowOfFile(const QString& name) const
{
    const qsizetype i = files_.indexOf(name);
    // The 1 added skips "<なし>", so a found file never gives row 0.
    return i < 0 ? -1 : int(i) + 1;
}
