#include "FakeClipboard.h"
#include "MemoryFixtures.h"
#include "RecordingUi.h"
#include "core/SkipReport.h"
#include "memory/MemoryFiles.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {
constexpr qsizetype kTextBytes = 2 * 1024 * 1024;
constexpr int kSide = 700;
constexpr int kPoints = 100000;

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the writer's two sets look like on disk, made here by the same code.
QHash<QString, QByteArray> expectedFiles(int g)
{
    QTemporaryDir d;
    FakeClipboard clip;
    clip.text = fixtures::text(kTextBytes, 100 + g);
    clip.bitmap = fixtures::bitmap(kSide, kSide, 100 + g);
    clip.metafile = fixtures::wmf(kPoints, 100 + g);
    RecordingUi ui;
    SkipReport report(ui);
    SaveMemoryFiles(d.path(), true, clip, fixtures::fullBank(kTextBytes, kSide, kPoints, g), report);
    EXPECT_FALSE(report.hasPending());
    QHash<QString, QByteArray> files;
    for (const QString& name : QDir(d.path()).entryList(QDir::Files))
        files.insert(name, bytesOf(d.filePath(name)));
    return files;
}

// Kill a process that keeps saving large memories at random moments: every memory file must
// then be wholly the one set or wholly the other, never a torn mixture or a missing file.
TEST(MemoryFilesKill, EveryFileIsOldOrNewAfterSigkill)
{
    const QHash<QString, QByteArray> sets[2] = {expectedFiles(0), expectedFiles(1)};
    ASSERT_EQ(sets[0].size(), 30);
    QTemporaryDir dir;
    QRandomGenerator rng(QRandomGenerator::global()->generate());
    int mixed = 0;
    int stray = 0;
    for (int round = 0; round < 8; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(KILLWRITER), {dir.path(), QString::number(kTextBytes), QString::number(kSide),
                                                  QString::number(kPoints)});
        ASSERT_TRUE(writer.waitForStarted());
        // Wait for one whole save, so that every file exists, then kill somewhere in a later one.
        while (!writer.canReadLine())
            ASSERT_TRUE(writer.waitForReadyRead(60000)) << writer.readAllStandardError().toStdString();
        QThread::msleep(rng.bounded(400));
        ::kill(pid_t(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished(30000));
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit);

        int fromSet[2] = {0, 0};
        for (auto it = sets[0].cbegin(); it != sets[0].cend(); ++it) {
            const QByteArray onDisk = bytesOf(dir.filePath(it.key()));
            const bool old = onDisk == it.value();
            const bool neu = onDisk == sets[1].value(it.key());
            EXPECT_TRUE(old || neu) << it.key().toStdString() << " is torn or missing (" << onDisk.size()
                                    << " bytes) in round " << round;
            ++fromSet[neu ? 1 : 0];
        }
        mixed += fromSet[0] > 0 && fromSet[1] > 0;
        // A kill between writing and renaming may leave a temporary file; it is no memory file.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            if (!sets[0].contains(name)) {
                ++stray;
                QFile::remove(dir.filePath(name));
            }
    }
    // Most kills land inside a save; record how often, to show the test bites.
    RecordProperty("kills_mid_save", mixed);
    RecordProperty("stray_temporary_files", stray);
    EXPECT_GT(mixed, 0) << "no kill landed inside a save";
}
} // namespace
