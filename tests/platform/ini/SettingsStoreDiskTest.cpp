// The settings file on a full disk: the former file stays whole and the message gives the real
// cause. Only a lock that another copy holds may be reported as the file being in use.
#include "SmallDisk.h"
#include "platform/ini/QtSettingsStore.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QString kNoSpace = QStringLiteral(u"ディスクに空きがありません");
const QString kInUse = QStringLiteral(u"ほかのプログラムが使用中です");

// Hidden and System entries are listed too, so a leftover dot file would show up. Sorting by name
// lets the result be compared with a fixed list.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(SettingsOnAFullDisk, InjectedFaults)
{
    const struct {
        const char* what;
        const char* fault;
    } cases[] = {
        {"the lock cannot be written", "write:1"},
        {"the settings cannot be written", "write:2"},
        {"the settings cannot be synced", "fsync:1"},
        {"the settings cannot be renamed into place", "rename:1"},
    };
    // The rows follow the course of one write: the lock's write comes first, then the write of the
    // settings, their sync and the rename. Each row uses a fresh folder, so nothing left by one
    // fault can hide another.
    for (const auto& c : cases) {
        QTemporaryDir d;
        // The canonical path has its symbolic links resolved, so the folder given to the fault
        // library, the INI path and the path looked for in the message are spelled alike.
        const QString dir = QFileInfo(d.path()).canonicalFilePath();
        const QString ini = dir + "/Pastrel.ini";
        const QByteArray former = "[Settei]\nTodayForm=2\nPastrel=1\n";
        putBytes(ini, former);

        QProcess writer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LD_PRELOAD takes effect when a program starts, so the store has to run in a child
        // process. This process, with its own reads and writes of the file, is not affected.
        env.insert("LD_PRELOAD", QStringLiteral(FAULTSHIM));
        env.insert("PASTREL_FAULT_DIR", dir);
        env.insert("PASTREL_FAULT", c.fault);
        writer.setProcessEnvironment(env);
        writer.start(QStringLiteral(SETTINGS_HAMMER), {ini, "Settei", "TodayForm", "1"});
        ASSERT_TRUE(writer.waitForFinished(60000)) << c.what;
        const QString error = QString::fromUtf8(writer.readAllStandardError());
        // The hammer returns 1 after catching a PlatformError and printing its text; 0 would mean
        // that the write went through.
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
    SmallDisk small("1m");
    if (!small.unavailable().isEmpty())
        GTEST_SKIP() << small.unavailable().toStdString() << "; SettingsOnAFullDisk.InjectedFaults covers the same paths";
    const QString disk = small.path();

    const QString ini = disk + "/Pastrel.ini";
    QtSettingsStore store(ini);
    // This write happens while there is still space, so that a former file exists. Its bytes are
    // read back below and serve as the expected content after the failure.
    store.WriteSetting("Settei", "TodayForm", "2");
    const QByteArray former = bytesOf(ini);
    ASSERT_FALSE(small.fill().isEmpty());
    try {
        store.WriteSetting("Settei", "TodayForm", "1");
        ADD_FAILURE() << "a write on a full disk went through";
    } catch (const PlatformError& e) {
        EXPECT_TRUE(e.text().contains(kNoSpace)) << e.text().toStdString();
        EXPECT_FALSE(e.text().contains(kInUse)) << e.text().toStdString();
    }
    EXPECT_EQ(bytesOf(ini), former);
    // The filler stays on the disk, so two names are expected; a third would be a lock or
    // temporary file left by the failed write.
    EXPECT_EQ(entries(disk), (QStringList{".filler", "Pastrel.ini"}));
}
} // namespace
