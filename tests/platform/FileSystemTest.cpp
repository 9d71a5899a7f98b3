/*
 * Exercises the file helpers against real files in temporary folders, one per test, that vanish
 * when the test ends. Failures are provoked with a size limit, folders standing where files belong
 * and missing paths, and each must surface as a PlatformError. After a failed write the tests also
 * look at what is left on disk, since the old content has to survive.
 */
#include "platform/FileSystem.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {
// Hidden and System are included so that a dot-named temporary file or a dangling link would show
// up in the list.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(FileSystem, PresentMeansPlainVisibleFile)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("pttxt1.dat"));
    const QString hidden = dir.filePath(QStringLiteral(".pttxt2.dat"));
    FileSystem::writeAtomic(plain, "a");
    FileSystem::writeAtomic(hidden, "b");
    // A folder with a file-like name, so the check below depends on the kind of entry and not on
    // its extension.
    QDir(dir.path()).mkdir(QStringLiteral("ptbmp1.bmp"));
    EXPECT_TRUE(FileSystem::isPresent(plain));
    EXPECT_FALSE(FileSystem::isPresent(hidden));
    EXPECT_FALSE(FileSystem::isPresent(dir.filePath(QStringLiteral("ptbmp1.bmp"))));
    EXPECT_FALSE(FileSystem::isPresent(dir.filePath(QStringLiteral("missing"))));
}


TEST(FileSystem, AFailedWriteLeavesTheFormerFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pttxt1.dat"));
    FileSystem::writeAtomic(path, "old");
    {
        // The write of 100000 bytes is far beyond the 1024 given here. The braces end the limit's
        // life before the file is read back and written again.
        FileSizeLimit full(1024);
        EXPECT_THROW(FileSystem::writeAtomic(path, QByteArray(100000, 'x')), PlatformError);
    }
    EXPECT_EQ(FileSystem::readAll(path), QByteArray("old"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("pttxt1.dat")}); // no temporary left over

    // A folder in the file's place, or a missing folder, fails the same way.
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    EXPECT_THROW(FileSystem::writeAtomic(dir.filePath(QStringLiteral("sub")), "x"), PlatformError);
    // The failed write must not have replaced the folder with a file.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("sub"))).isDir());
    EXPECT_THROW(FileSystem::writeAtomic(dir.filePath(QStringLiteral("nodir/f")), "x"), PlatformError);

    // An ordinary write still succeeds after the failures, replacing "old" completely.
    FileSystem::writeAtomic(path, "new");
    EXPECT_EQ(FileSystem::readAll(path), QByteArray("new"));
}

TEST(FileSystem, ReadAndRemoveFailuresThrow)
{
    QTemporaryDir dir;
    EXPECT_THROW(FileSystem::readAll(dir.filePath(QStringLiteral("missing"))), PlatformError);
    // Reading this file at its start fails even for root.
    EXPECT_THROW(FileSystem::readAll(QStringLiteral("/proc/self/mem")), PlatformError);
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    EXPECT_THROW(FileSystem::removeFile(dir.filePath(QStringLiteral("folder"))), PlatformError);

    const QString path = dir.filePath(QStringLiteral("f"));
    FileSystem::writeAtomic(path, "x");
    FileSystem::removeFile(path);
    EXPECT_FALSE(FileSystem::exists(path));
    // Removing what is already gone is not an error, unlike reading it.
    EXPECT_NO_THROW(FileSystem::removeFile(path));
    // A dangling link is removed too.
    QFile::link(dir.filePath(QStringLiteral("gone")), path);
    FileSystem::removeFile(path);
    // Asks about the link itself: an existence check that follows links would answer false for a
    // dangling one even if it were still there.
    EXPECT_FALSE(QFileInfo(path).isSymLink());
}
} // namespace
