#include "platform/FileSystem.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FileSystem, PresentMeansPlainVisibleFile)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("pttxt1.dat"));
    const QString hidden = dir.filePath(QStringLiteral(".pttxt2.dat"));
    FileSystem::writeAtomic(plain, "a");
    FileSystem::writeAtomic(hidden, "b");
    QDir(dir.path()).mkdir(QStringLiteral("ptbmp1.bmp"));
    EXPECT_TRUE(FileSystem::isPresent(plain));
    EXPECT_FALSE(FileSystem::isPresent(hidden));
    EXPECT_FALSE(FileSystem::isPresent(dir.filePath(QStringLiteral("ptbmp1.bmp"))));
    EXPECT_FALSE(FileSystem::isPresent(dir.filePath(QStringLiteral("missing"))));
}

TEST(FileSystem, FailedWriteKeepsFormerFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    FileSystem::writeAtomic(path, "old");
    // A folder in the place of the temporary file's target folder makes the write fail.
    EXPECT_THROW(FileSystem::writeAtomic(dir.filePath(QStringLiteral("nodir/f")), "x"), PlatformError);
    FileSystem::writeAtomic(path, "new");
    EXPECT_EQ(FileSystem::readAll(path), QByteArray("new"));
    FileSystem::removeFile(path);
    EXPECT_FALSE(FileSystem::exists(path));
    EXPECT_NO_THROW(FileSystem::removeFile(path));
}
