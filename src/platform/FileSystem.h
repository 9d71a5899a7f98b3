#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files and folders. Failures throw PlatformError with a text for the user.
namespace FileSystem {
// A plain file: exists, is a regular file, not hidden (no leading dot).
bool isPresent(const QString& path);
bool exists(const QString& path);
QByteArray readAll(const QString& path);
// Replaces the file atomically: a failed write leaves the former file whole.
void writeAtomic(const QString& path, const QByteArray& data);
// Removes the file if it is there; a missing file is no failure.
void removeFile(const QString& path);
// True when files can be created in the folder.
bool isWritableDir(const QString& dir);
} // namespace FileSystem
