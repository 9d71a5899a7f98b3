#pragma once

#include <QByteArray>
#include <QString>

#include <dirent.h>
#include <optional>

// The entries of one folder by their real names, one at a time, in the file system's order.
// Names (the folder's and the entries') are in ByteText form, so a name that is not UTF-8 is
// listed and opens its file again. Never blocks on what is no folder (a FIFO in its place).
class FolderListing {
public:
    enum class Kind { File, Folder, Other };
    struct Entry {
        QString name;
        QByteArray bytes; // the name as the file system has it
        Kind kind;        // links followed: a link to a file is a file
    };

    explicit FolderListing(const QString& folder);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // The next entry other than "." (".." included); none at the end and after a failure.
    std::optional<Entry> next();

    // The folder is the root of the file system.
    bool isRoot() const { return root_; }
    // Nothing is there to list: no such folder, or something other than a folder.
    bool missing() const { return missing_; }
    // Why the folder could not be read, or not to its end; empty while it could. Not set for
    // a missing folder.
    const QString& error() const { return error_; }

private:
    void fail(int err);
    void close();

    QString folder_;
    DIR* dir_ = nullptr;
    bool root_ = false;
    bool missing_ = false;
    QString error_;
};
