// The real program in a temporary program folder: every termination signal reaches the close
// path, and a second copy is refused without touching what the first keeps.
#include "ProgramProcess.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "desktop/Desktop.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {


// Each test gets its own program folder and up to two processes started from it. The tests watch
// them from outside only: by their windows, exit status, files and the clipboard.
class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        PASTREL_SKIP_WITHOUT_DESKTOP();
        // prepare() reports a problem as text and success as an empty string, so comparing with ""
        // prints the reason on failure.
        ASSERT_EQ(run.prepare(false).toStdString(), "");
        putBytes(ini, "[Settei]\nTitleLogo=1\nPastrel=1\n");
    }
    void TearDown() override
    {
        // A failed ASSERT can leave a test with its programs still running. They are killed and
        // waited for here, before the members that hold the processes and the program folder are
        // destroyed.
        for (QProcess* p : {&first, &second}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
        }
        if (QGuiApplication::platformName() == u"xcb")
            QGuiApplication::clipboard()->clear();
    }

    // A failed ASSERT in here leaves only this helper, not the test that called it; the tests
    // therefore assert waitForWindow() after each launch.
    void launch(QProcess& p) { ASSERT_TRUE(run.launch(p)); }

    static QStringList windowsOf(qint64 pid) { return desktop::Current().windowsOf(pid); }

    bool waitForWindow(QProcess& p)
    {
        // Any window of the process counts, which lets the same wait serve the main window and the
        // stop message of a refused copy.
        return waitFor([&] { return !windowsOf(p.processId()).isEmpty(); }, 10000);
    }

    ProgramUnderTest run;
    // These two refer to members of run, so run has to be declared before them.
    const QString& appDir = run.appDir;
    const QString& ini = run.ini;
    QProcess first;
    QProcess second;
    std::unique_ptr<desktop::ClipboardProgram> xclip = desktop::Current().clipboardProgram();
};
} // namespace

TEST_F(Program, EveryTerminationSignalSavesMemoriesAndSettings)
{
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        // Without this, the file from the previous round would satisfy the check below even if
        // this signal saved nothing.
        QFile::remove(appDir + QStringLiteral("/pttxt0.dat"));
        putBytes(appDir + QStringLiteral("/pttxt1.dat"), QStringLiteral(u"一番\r\n").toUtf8());
        launch(first);
        ASSERT_TRUE(waitForWindow(first));
        QThread::msleep(300);
        // With the clipboard option on, the clipboard's text at exit is kept.
        xclip->offer(QStringLiteral(u"終了時のクリップボード").toUtf8());
        ::kill(pid_t(first.processId()), sig);
        ASSERT_TRUE(waitFor([&] { return first.state() == QProcess::NotRunning; }, 10000));
        EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(bytesOf(appDir + QStringLiteral("/pttxt0.dat")), QStringLiteral(u"終了時のクリップボード\r\n").toUtf8());
        EXPECT_EQ(bytesOf(appDir + QStringLiteral("/pttxt1.dat")), QStringLiteral(u"一番\r\n").toUtf8());
        // The settings written in SetUp have no TodayForm line, so it can only come from the
        // program's own save.
        EXPECT_TRUE(bytesOf(ini).contains("TodayForm=0"));
    }
}

TEST_F(Program, SecondCopyIsRefusedAndTouchesNothing)
{
    launch(first);
    ASSERT_TRUE(waitForWindow(first));
    // Taken once the first copy has its window and before the second starts, so that a later
    // difference points to the second copy.
    const QByteArray iniBefore = bytesOf(ini);

    launch(second);
    // Its only window is the stop message, which waits for an answer; answering it ends the copy.
    ASSERT_TRUE(waitForWindow(second));
    QThread::msleep(300);
    // The message must still be waiting: a copy that showed a window and then ended by itself
    // fails here.
    ASSERT_EQ(second.state(), QProcess::Running);
    const QStringList boxes = windowsOf(second.processId());
    // Exactly one window means the message came without a main window beside it.
    ASSERT_EQ(boxes.size(), 1);
    desktop::Current().keysToFocus(boxes.first(), {QStringLiteral("Return")});
    ASSERT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(bytesOf(ini), iniBefore);
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(Program, MemoriesAndTheClipboardSurviveARestart)
{
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(img.save(appDir + QStringLiteral("/ptbmp2.bmp"), "BMP"));
    // The saved file's bytes are the reference, so the program has to keep the file identical, not
    // just the picture.
    const QByteArray bmp = bytesOf(appDir + QStringLiteral("/ptbmp2.bmp"));
    // Awkward content on purpose: two empty lines in front and a lone \r before the closing \r\n.
    // All 12 bytes must be the same after load and save.
    putBytes(appDir + QStringLiteral("/pttxt9.dat"), QByteArray("\r\n\r\nlines\r\r\n"));

    launch(first);
    ASSERT_TRUE(waitForWindow(first));
    QThread::msleep(300);
    xclip->offer(QStringLiteral(u"次回まで").toUtf8());
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return first.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(bytesOf(appDir + QStringLiteral("/ptbmp2.bmp")), bmp);
    EXPECT_EQ(bytesOf(appDir + QStringLiteral("/pttxt9.dat")), QByteArray("\r\n\r\nlines\r\r\n"));
    EXPECT_TRUE(bytesOf(ini).contains("MainTop="));

    // The next start puts the kept text back onto the clipboard.
    xclip->offer(QByteArray("something else"));
    // Another text was put on the clipboard just before, so finding the kept one afterwards proves
    // that this start restored it.
    launch(second);
    ASSERT_TRUE(waitForWindow(second));
    // Polled, because the window may appear before the text is restored. The text is expected as
    // it was offered, with no line end added.
    EXPECT_TRUE(waitFor([&] { return xclip->read() == QStringLiteral(u"次回まで").toUtf8(); }, 5000));
    ::kill(pid_t(second.processId()), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }, 10000));
}
