// The real program under a real window manager: a message during start-up opens above the
// always-on-top title window and answers to a click on its OK button.
#include "ProgramProcess.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
class StartupMessage : public ::testing::Test {
protected:
    void SetUp() override
    {
        PASTREL_SKIP_WITHOUT_DESKTOP();
        // Stacking only exists under a window manager: bring our own when the display has none.
        ASSERT_EQ(run.prepare(true).toStdString(), "");
        // TitleLogo=0: the title window is shown.
        putBytes(run.ini, "[Settei]\nTitleLogo=0\nPastrel=0\n");
        // A metafile whose first record claims far more bytes than the file holds.
        QByteArray wmf = QByteArray::fromHex("d7cdc69a0000000000004006f00340060000") + QByteArray(4, '\0');
        wmf += QByteArray::fromHex("010009000003ffff00000000ffff00000000");
        wmf += QByteArray::fromHex("ffffff7f0301") + QByteArray(8, '\0');
        putBytes(run.appDir + QStringLiteral("/ptwmf5.wmf"), wmf);
    }
    void TearDown() override { StopProcess(program, 5000, 2000); }

    void launch() { ASSERT_TRUE(run.launch(program)); }

    QStringList shownWindows() const { return desktop::Current().windowsOf(program.processId()); }
    // The shown window of the program of that kind, or "".
    QString shownOfKind(desktop::WindowKind kind) const
    {
        for (const QString& id : shownWindows()) {
            if (desktop::Current().kindOf(id) == kind)
                return id;
        }
        return {};
    }

    ProgramUnderTest run;
    QProcess program;
};
} // namespace

TEST_F(StartupMessage, IsAboveTheTitleWindowAndItsOkButtonAnswersIt)
{
    launch();
    QString title, box;
    ASSERT_TRUE(waitFor([&] {
        title = shownOfKind(desktop::WindowKind::Splash);
        box = shownOfKind(desktop::WindowKind::Dialog);
        return !title.isEmpty() && !box.isEmpty();
    }, 15000)) << "title window " << title.toStdString() << ", message box " << box.toStdString();
    QThread::msleep(500); // the window manager settles its stacking

    desktop::Desktop& desk = desktop::Current();
    const QStringList order = desk.stacking();
    ASSERT_TRUE(order.contains(title));
    ASSERT_TRUE(order.contains(box));
    EXPECT_GT(order.indexOf(box), order.indexOf(title)) << "the message is stacked under the title window";
    EXPECT_EQ(order.last(), box) << "nothing stands above the message";

    // Where the two overlap, the box is what the pointer finds.
    const QRect g = desk.geometryOf(box);
    const QRect both = g.intersected(desk.geometryOf(title));
    ASSERT_FALSE(both.isEmpty());
    EXPECT_TRUE(desk.isUnder(both.center(), box)) << "the title window covers the message";

    // The OK button stands at the box's lower right; a click there reaches the box only if
    // nothing covers it.
    const QPoint ok(g.right() - 40, g.bottom() - 20);
    desk.click(ok, 1);
    EXPECT_TRUE(waitFor([&] { return !shownWindows().contains(box); }, 5000)) << "the click did not answer the message";
    // Answered, the start goes on: the title window closes and the main window stays.
    EXPECT_TRUE(waitFor([&] { return !shownWindows().contains(title); }, 5000));
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_EQ(shownWindows().size(), 1);
}
