// A disk that fills up before the exit save: every file stays wholly the former one or becomes
// wholly the new one, the ones that failed are the former ones, nothing half-written is left
// behind, and the message names the cause.
#include "MemoryFixtures.h"
#include "RecordingUi.h"
#include "SmallDisk.h"
#include "TestFiles.h"
#include "core/SkipReport.h"
#include "memory/MemoryFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QString kNoSpace = QStringLiteral(u"ディスクに空きがありません");

// Every entry of the folder, hidden ones too, with its bytes.
QMap<QString, QByteArray> contentsOf(const QString& dir)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        files.insert(name, bytesOf(QDir(dir).filePath(name)));
    return files;
}

void saveInProcess(const QString& dir, int generation, RecordingUi& ui)
{
    fixtures::ExitSet set = fixtures::exitSet(generation);
    SkipReport report(ui);
    SaveMemoryFiles(dir, true, set.clipboard, set.bank, report);
    report.report();
}

QMap<QString, QByteArray> generationFiles(int generation)
{
    QTemporaryDir d;
    RecordingUi ui;
    saveInProcess(d.path(), generation, ui);
    EXPECT_TRUE(ui.messages.isEmpty());
    return contentsOf(d.path());
}

TEST(FullDisk, ASmallFileSystemFilledAfterStartKeepsEveryFormerFile)
{
    SmallDisk small("2m");
    if (!small.unavailable().isEmpty())
        GTEST_SKIP() << small.unavailable().toStdString() << "; FullDisk.InjectedFaults covers the same paths unprivileged";
    const QString disk = small.path();

    RecordingUi ui;
    saveInProcess(disk, 0, ui);
    ASSERT_TRUE(ui.messages.isEmpty());
    const QMap<QString, QByteArray> former = contentsOf(disk);
    QStringList names = fixtures::exitSetFiles();
    names.sort();
    ASSERT_EQ(QStringList(former.keys()), names);

    // Fill the disk to its last byte.
    const QString fillerPath = small.fill();
    ASSERT_FALSE(fillerPath.isEmpty());

    saveInProcess(disk, 1, ui);
    QMap<QString, QByteArray> after = contentsOf(disk);
    after.remove(".filler");
    EXPECT_EQ(after.keys(), former.keys());
    for (auto it = former.cbegin(); it != former.cend(); ++it)
        EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString() << " changed on a full disk";
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.contains(kNoSpace)) << ui.messages[0].text.toStdString();
    EXPECT_TRUE(ui.messages[0].text.contains(disk + "/")) << ui.messages[0].text.toStdString();

    // With room again the same save goes through: it was the disk, nothing else.
    QFile::remove(fillerPath);
    ui.messages.clear();
    saveInProcess(disk, 1, ui);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(contentsOf(disk), generationFiles(1));
}

// The same without privileges: a preloaded library makes one kind of call fail from its Nth
// time on, in a helper process that saves as the program does at exit.
TEST(FullDisk, InjectedFaults)
{
    const struct {
        const char* what;
        const char* fault;
        const char* chunk;
        int firstFormer; // index in exitSetFiles() of the first file that keeps its former bytes
    } cases[] = {
        {"the first write", "write:1", nullptr, 0},
        {"a write in the middle of a bitmap", "write:3", "4096", 1},
        {"the second file's fsync", "fsync:2", nullptr, 1},
        {"the third file's close", "close:3", nullptr, 2},
        {"the fifth file's rename", "rename:5", nullptr, 4},
        {"no fault, writes short and interrupted", nullptr, "7", 6},
    };
    const QMap<QString, QByteArray> sets[2] = {generationFiles(0), generationFiles(1)};
    const QStringList& order = fixtures::exitSetFiles();
    ASSERT_EQ(sets[0].keys(), QStringList(sets[1].keys()));
    ASSERT_EQ(sets[0].size(), order.size());
    for (const auto& c : cases) {
        QTemporaryDir d;
        const QString dir = QFileInfo(d.path()).canonicalFilePath();
        RecordingUi ui;
        saveInProcess(dir, 0, ui);

        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", QStringLiteral(FAULTSHIM));
        env.insert("PASTREL_FAULT_DIR", dir);
        if (c.fault)
            env.insert("PASTREL_FAULT", c.fault);
        if (c.chunk)
            env.insert("PASTREL_FAULT_CHUNK", c.chunk);
        helper.setProcessEnvironment(env);
        helper.start(QStringLiteral(SAVEHELPER), {dir, "1"});
        ASSERT_TRUE(helper.waitForFinished(60000)) << c.what;
        const QString out = QString::fromUtf8(helper.readAllStandardOutput());
        const bool fails = c.firstFormer < order.size();
        EXPECT_EQ(helper.exitCode(), fails ? 1 : 0) << c.what << ": " << out.toStdString()
                                                    << helper.readAllStandardError().toStdString();

        const QMap<QString, QByteArray> after = contentsOf(dir);
        EXPECT_EQ(after.keys(), sets[0].keys()) << c.what << ": a temporary file was left or a file went missing";
        for (int i = 0; i < order.size(); ++i) {
            const int expected = i < c.firstFormer ? 1 : 0;
            EXPECT_TRUE(after.value(order[i]) == sets[expected].value(order[i]))
                << c.what << ": " << order[i].toStdString() << " should be " << (expected ? "new" : "former") << ", is "
                << (after.value(order[i]) == sets[1 - expected].value(order[i]) ? "the other" : "torn") << " ("
                << after.value(order[i]).size() << " bytes)";
        }
        if (fails) {
            // The report shows the last failure: the last file, for a disk that stays full.
            EXPECT_TRUE(out.contains(kNoSpace)) << c.what << ": " << out.toStdString();
            EXPECT_TRUE(out.contains(dir + "/" + order.last())) << c.what << ": " << out.toStdString();
        }
    }
}
} // namespace
