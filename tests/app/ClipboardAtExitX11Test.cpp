// The real program's clipboard content after it ends: handed to a clipboard manager where one
// takes it, otherwise served by the keeper until another program takes the clipboard.
#include "OrphanChildren.h"
#include "ProgramProcess.h"
#include "TestFiles.h"
#include "WmfBuilder.h"
#include "WaitFor.h"
#include "desktop/Desktop.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace {

// Our children named pastrel-keeper that still run.
QList<pid_t> runningKeepers() { return runningChildrenNamed("pastrel-keeper"); }

class ClipboardAtExit : public ::testing::Test {
protected:
    void SetUp() override
    {
        PASTREL_SKIP_WITHOUT_DESKTOP();
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        for (pid_t pid : runningKeepers())
            ::kill(pid, SIGKILL);
        ASSERT_EQ(run.prepare(false).toStdString(), "");
        putBytes(ini, "[Settei]\nTitleLogo=1\nPastrel=1\n");
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(3000);
        }
        if (manager.state() != QProcess::NotRunning) {
            manager.closeWriteChannel();
            StopProcess(manager, 2000, 2000);
        }
        for (pid_t pid : runningKeepers()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    void launch()
    {
        ASSERT_TRUE(run.launch(program));
        ASSERT_TRUE(waitFor([&] { return !window().isEmpty(); }, 10000));
        QThread::msleep(300);
    }

    QString window() { return desktop::Current().windowsOf(program.processId()).value(0); }

    // Ends the program as a logout or a kill does; the time it took to end.
    qint64 quit()
    {
        QElapsedTimer t;
        t.start();
        ::kill(pid_t(program.processId()), SIGTERM);
        EXPECT_TRUE(waitFor([&] { return program.state() == QProcess::NotRunning; }, 15000));
        return t.elapsed();
    }

    void startManager(const QString& mode)
    {
        manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager.start(QStringLiteral(SAVING_MANAGER), {mode, dir.filePath(QStringLiteral("saved"))});
        ASSERT_TRUE(manager.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return manager.canReadLine(); }, 5000));
        ASSERT_EQ(manager.readLine().trimmed(), "ready");
    }

    // Every target the clipboard offers but those about the selection itself, with its data.
    QMap<QString, QByteArray> offered()
    {
        QMap<QString, QByteArray> all;
        for (const QString& t : xclip->targets()) {
            if (t != u"TARGETS" && t != u"MULTIPLE" && t != u"TIMESTAMP" && t != u"SAVE_TARGETS")
                all.insert(t, xclip->read(t));
        }
        return all;
    }

    ProgramUnderTest run;
    QTemporaryDir& dir = run.dir;
    const QString& appDir = run.appDir;
    const QString& ini = run.ini;
    QProcess program;
    QProcess manager;
    std::unique_ptr<desktop::ClipboardProgram> xclip = desktop::Current().clipboardProgram();
};
} // namespace

TEST_F(ClipboardAtExit, ACutTextOutlivesTheProgramUntilAnotherProgramTakesTheClipboard)
{
    putBytes(ini, "[Settei]\nTitleLogo=1\nPastrel=0\n");
    // Large enough to go incrementally, both into the keeper and out of it.
    QByteArray text;
    for (int i = 0; text.size() < 3 * 1024 * 1024; ++i)
        text += QStringLiteral(u"切り取った行 %1\r\n").arg(i).toUtf8();
    putBytes(appDir + QStringLiteral("/pttxt5.dat"), text);
    launch();
    // 編集 → 切り取り → ５
    desktop::Current().keysToFocus(window(), {QStringLiteral("alt+e"), QStringLiteral("t"), QStringLiteral("5")}, 150);
    ASSERT_TRUE(waitFor([&] { return xclip->read().startsWith(QStringLiteral(u"切り取った行 0").toUtf8()); }, 5000));
    const QByteArray cut = xclip->read();
    ASSERT_GT(cut.size(), 3 * 1000 * 1000);

    const qint64 ms = quit();
    std::printf("exit took %lld ms\n", static_cast<long long>(ms));
    // The memory is gone with the cut; the clipboard still has it.
    EXPECT_FALSE(QFile::exists(appDir + QStringLiteral("/pttxt5.dat")));
    EXPECT_EQ(xclip->read(), cut);
    EXPECT_EQ(xclip->read(QStringLiteral("text/plain")), cut);
    const QList<pid_t> keepers = runningKeepers();
    ASSERT_EQ(keepers.size(), 1);

    // Another program's copy ends the keeper.
    xclip->offer("newer");
    EXPECT_TRUE(waitFor([&] { return runningKeepers().isEmpty(); }, 5000));
    EXPECT_EQ(xclip->read(), "newer");
}

TEST_F(ClipboardAtExit, KeptClipboardServesEveryTargetItOfferedAfterTheProgramEnds)
{
    // With the option on, the start puts the kept text, bitmap and metafile back onto the clipboard:
    // ours, and so kept over the exit too.
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    img.setPixel(3, 4, qRgb(250, 0, 0));
    ASSERT_TRUE(img.save(appDir + QStringLiteral("/ptbmp0.bmp"), "BMP"));
    putBytes(appDir + QStringLiteral("/pttxt0.dat"), QStringLiteral(u"終了後も\r\n").toUtf8());
    const QByteArray wmf = WmfBuilder().rectangle(10, 10, 90, 40).build();
    putBytes(appDir + QStringLiteral("/ptwmf0.wmf"), wmf);
    launch();
    ASSERT_TRUE(waitFor([&] {
        const QStringList t = xclip->targets();
        return t.contains(QStringLiteral("image/png")) && t.contains(QStringLiteral("image/x-wmf"));
    }, 5000));
    const QMap<QString, QByteArray> before = offered();
    ASSERT_TRUE(before.contains(QStringLiteral("UTF8_STRING")));

    quit();
    ASSERT_EQ(runningKeepers().size(), 1);
    const QMap<QString, QByteArray> after = offered();
    EXPECT_EQ(after.keys(), before.keys());
    for (auto t = before.begin(); t != before.end(); ++t) {
        // A picture type may differ in bytes that hold no pixel (the icon writer leaves the
        // padding of its mask as it finds it in memory): the same picture is what counts.
        const QByteArray& kept = after.value(t.key());
        const QImage picture = QImage::fromData(kept);
        const bool same = kept == t.value()
                          || (t.key().startsWith(u"image/") && !picture.isNull() && picture == QImage::fromData(t.value()));
        // Printed by size and target alone: pictures are long.
        EXPECT_TRUE(same)
            << t.key().toStdString() << ": " << after.value(t.key()).size() << " bytes, offered " << t.value().size();
    }
    EXPECT_EQ(xclip->read(), QStringLiteral(u"終了後も").toUtf8());
    EXPECT_EQ(QImage::fromData(xclip->read(QStringLiteral("image/png"))).convertToFormat(QImage::Format_RGB32), img);
    EXPECT_EQ(xclip->read(QStringLiteral("image/x-wmf")), wmf);
}

TEST_F(ClipboardAtExit, AClipboardManagerTakesTheContentAndNoKeeperStarts)
{
    startManager(QStringLiteral("save"));
    putBytes(appDir + QStringLiteral("/pttxt0.dat"), QStringLiteral(u"管理者へ\r\n").toUtf8());
    launch();
    ASSERT_TRUE(waitFor([&] { return xclip->read() == QStringLiteral(u"管理者へ").toUtf8(); }, 5000));

    const qint64 ms = quit();
    std::printf("exit took %lld ms\n", static_cast<long long>(ms));
    EXPECT_TRUE(waitFor([&] { return manager.canReadLine(); }, 3000));
    EXPECT_EQ(manager.readLine().trimmed(), "saved");
    const QDir saved(dir.filePath(QStringLiteral("saved")));
    EXPECT_EQ(bytesOf(saved.filePath(QStringLiteral("UTF8_STRING"))), QStringLiteral(u"管理者へ").toUtf8());
    EXPECT_EQ(bytesOf(saved.filePath(QStringLiteral("text%plain"))), QStringLiteral(u"管理者へ").toUtf8());
    QThread::msleep(300);
    EXPECT_TRUE(runningKeepers().isEmpty());
}

// A manager that refuses, or never answers (within the bounded wait), leaves it to the keeper.
TEST_F(ClipboardAtExit, AManagerThatDoesNotTakeTheContentLeavesItToTheKeeper)
{
    for (const QString& mode : {QStringLiteral("refuse"), QStringLiteral("silent")}) {
        SCOPED_TRACE(mode.toStdString());
        startManager(mode);
        putBytes(appDir + QStringLiteral("/pttxt0.dat"), QStringLiteral(u"管理者なし %1\r\n").arg(mode).toUtf8());
        launch();
        const QByteArray text = QStringLiteral(u"管理者なし %1").arg(mode).toUtf8();
        ASSERT_TRUE(waitFor([&] { return xclip->read() == text; }, 5000));
        const qint64 ms = quit();
        std::printf("%s: exit took %lld ms\n", qPrintable(mode), static_cast<long long>(ms));
        EXPECT_EQ(xclip->read(), text);
        EXPECT_EQ(runningKeepers().size(), 1);
        manager.closeWriteChannel();
        StopProcess(manager, 2000, 2000);
        xclip->offer("next");
        EXPECT_TRUE(waitFor([&] { return runningKeepers().isEmpty(); }, 5000));
    }
}

TEST_F(ClipboardAtExit, NoKeeperWhenTheClipboardIsAnotherProgramsAtExit)
{
    putBytes(ini, "[Settei]\nTitleLogo=1\nPastrel=0\n");
    launch();
    xclip->offer("theirs");
    quit();
    QThread::msleep(300);
    EXPECT_TRUE(runningKeepers().isEmpty());
    EXPECT_EQ(xclip->read(), "theirs");
}
