// The settings file on a full disk: the former file stays whole and the message gives the real
// cause. Only a lock that another copy holds may be reported as the file being in use.
#include "platform/PlatformError.h"
#include "platform/QtSettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
// Fragments looked for in the messages: the cause that must be named, and the one that must not
// be.
const QString kNoSpace = QStringLiteral(u"ディスクに空きがありません");
const QString kInUse = QStringLiteral(u"ほかのプログラムが使用中です");

// Hidden entries are listed too, so a leftover lock or temporary file with a leading dot cannot go
// unseen. Sorting by name lets the result be compared with a fixed list.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The writer runs as a process of its own because LD_PRELOAD takes effect only when a program
// starts.
TEST(SettingsOnAFullDisk, InjectedFaults)
{
    // The lock is written before the settings, so the first write hits the lock and the second the
    // settings.
    const struct {
        const char* what;
        const char* fault;
    } cases[] = {
        {"the lock cannot be written", "write:1"},
        {"the settings cannot be written", "write:2"},
        {"the settings cannot be synced", "fsync:1"},
        {"the settings cannot be renamed into place", "rename:1"},
    };
    for (const auto& c : cases) {
        QTemporaryDir d;
        const QString dir = QFileInfo(d.path()).canonicalFilePath();
        const QString ini = dir + "/Pastrel.ini";
        const QByteArray former = "[Settei]\nTodayForm=2\nPastrel=1\n";
        putBytes(ini, former);

        QProcess writer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", QStringLiteral(FAULTSHIM));
        env.insert("PASTREL_FAULT_DIR", dir);
        env.insert("PASTREL_FAULT", c.fault);
        writer.setProcessEnvironment(env);
        // The writer asks for 1 where the file holds 2, so a write that got through would show in
        // the bytes.
        writer.start(QStringLiteral(SETTINGS_HAMMER), {ini, "Settei", "TodayForm", "1"});
        ASSERT_TRUE(writer.waitForFinished(60000)) << c.what;
        const QString error = QString::fromUtf8(writer.readAllStandardError());
        EXPECT_EQ(writer.exitCode(), 1) << c.what;
        EXPECT_TRUE(error.contains(kNoSpace)) << c.what << ": " << error.toStdString();
        EXPECT_FALSE(error.contains(kInUse)) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(dir + "/Pastrel.ini")) << c.what << ": " << error.toStdString();
        EXPECT_EQ(bytesOf(ini), former) << c.what;
        EXPECT_EQ(entries(dir), QStringList{"Pastrel.ini"}) << c.what << ": a lock or temporary file was left";
    }
}

TEST(SettingsOnAFullDisk, ASmallFileSystemFilledUp)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root; SettingsOnAFullDisk.InjectedFaults covers the same paths";
    QTemporaryDir base;
    const QString disk = base.filePath("disk");
    ASSERT_TRUE(QDir().mkdir(disk));
    const QByteArray diskPath = QFile::encodeName(disk);
    if (::mount("tmpfs", diskPath.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    // Declared after base, so it is destroyed before it, also when an ASSERT returns early: the
    // tmpfs is detached before QTemporaryDir removes the tree. MNT_DETACH works even while
    // something there is still in use.
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{diskPath};

    const QString ini = disk + "/Pastrel.ini";
    QtSettingsStore store(ini);
    // Written while there is still room, so that the failing write has a former file to preserve.
    store.WriteSetting("Settei", "TodayForm", "2");
    const QByteArray former = bytesOf(ini);
    {
        const int fd = ::open(QFile::encodeName(disk + "/.filler").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray block(65536, 'f');
        // A refused write halves the block, from 65536 down to 1; a refused single byte makes the
        // size 0 and ends the loop, so the filler cannot grow by even one byte.
        for (qsizetype size = block.size(); size > 0;)
            if (::write(fd, block.constData(), size_t(size)) < 0)
                size /= 2;
        ::close(fd);
    }
    try {
        store.WriteSetting("Settei", "TodayForm", "1");
        ADD_FAILURE() << "a write on a full disk went through";
    } catch (const PlatformError& e) {
        EXPECT_TRUE(e.text().contains(kNoSpace)) << e.text().toStdString();
        EXPECT_FALSE(e.text().contains(kInUse)) << e.text().toStdString();
    }
    EXPECT_EQ(bytesOf(ini), former);
    // The parentheses keep the comma in the list from splitting the macro's arguments.
    EXPECT_EQ(entries(disk), (QStringList{".filler", "Pastrel.ini"}));
}
} // namespace
