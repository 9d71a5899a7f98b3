// The real program under a real window manager: a message during start-up opens above the
// always-on-top title window and answers to a click on its OK button.
#include "ProgramProcess.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "WindowManager.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
// Window ids in the window manager's stacking order, bottom first.
QList<qulonglong> stacking()
{
    const QString out = RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<qulonglong> ids;
    const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(out); it.hasNext();)
        ids << it.next().captured().toULongLong(nullptr, 16);
    return ids;
}

QString windowType(qulonglong id)
{
    return RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_WM_WINDOW_TYPE")});
}

QRect geometryOf(qulonglong id)
{
    const QString out = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    auto field = [&](const char* name) {
        const QRegularExpression re(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
        return re.match(out).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

// The top-level window under a point, with the windows inside it (the window manager's frame
// holds the program's window), as xwininfo's tree lists them.
QString windowAt(QPoint at)
{
    RunTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    const QString where = RunTool(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    const QString id = QRegularExpression(QStringLiteral("WINDOW=(\\d+)")).match(where).captured(1);
    if (id.isEmpty())
        return {};
    return RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), id});
}

class StartupMessage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb")
            GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE(dir.isValid());
        // Stacking only exists under a window manager: bring our own when the display has none.
        const QString wmError = StartWindowManagerIfNone(wm, dir.filePath(QStringLiteral("wm")));
        ASSERT_TRUE(wmError.isEmpty()) << wmError.toStdString();
        appDir = dir.filePath(QStringLiteral("app"));
        ASSERT_TRUE(CopyProgramFolder(QStringLiteral(PASTREL_EXE), appDir));
        // TitleLogo=0: the title window is shown.
        putBytes(dir.filePath(QStringLiteral("config/Pastrel/Pastrel.ini")), "[Settei]\nTitleLogo=0\nPastrel=0\n");
        // A metafile whose first record claims far more bytes than the file holds.
        QByteArray wmf = QByteArray::fromHex("d7cdc69a0000000000004006f00340060000") + QByteArray(4, '\0');
        wmf += QByteArray::fromHex("010009000003ffff00000000ffff00000000");
        wmf += QByteArray::fromHex("ffffff7f0301") + QByteArray(8, '\0');
        putBytes(appDir + QStringLiteral("/ptwmf5.wmf"), wmf);
    }
    void TearDown() override
    {
        for (QProcess* p : {&program, &wm})
            StopProcess(*p, 5000, 2000);
    }

    void launch()
    {
        const QProcessEnvironment env = PrivateFoldersEnvironment(dir.path());
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(appDir + QStringLiteral("/pastrel"), {});
        ASSERT_TRUE(program.waitForStarted());
    }

    QList<qulonglong> shownWindows() const
    {
        QList<qulonglong> ids;
        const QString out = RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                             QStringLiteral("--pid"), QString::number(program.processId())});
        for (const QString& s : out.split(u'\n', Qt::SkipEmptyParts))
            ids << s.toULongLong();
        return ids;
    }
    // The shown window of the program whose type is `type`, or 0.
    qulonglong shownOfType(const char* type) const
    {
        for (qulonglong id : shownWindows()) {
            if (windowType(id).contains(QLatin1String(type)))
                return id;
        }
        return 0;
    }

    QTemporaryDir dir;
    QString appDir;
    QProcess wm;
    QProcess program;
};
} // namespace

TEST_F(StartupMessage, IsAboveTheTitleWindowAndItsOkButtonAnswersIt)
{
    launch();
    qulonglong title = 0, box = 0;
    ASSERT_TRUE(waitFor([&] {
        title = shownOfType("_NET_WM_WINDOW_TYPE_SPLASH");
        box = shownOfType("_NET_WM_WINDOW_TYPE_DIALOG");
        return title && box;
    }, 15000)) << "title window " << title << ", message box " << box;
    QThread::msleep(500); // the window manager settles its stacking

    const QList<qulonglong> order = stacking();
    ASSERT_TRUE(order.contains(title));
    ASSERT_TRUE(order.contains(box));
    EXPECT_GT(order.indexOf(box), order.indexOf(title)) << "the message is stacked under the title window";
    EXPECT_EQ(order.last(), box) << "nothing stands above the message";

    // Where the two overlap, the box is what the pointer finds.
    const QRect g = geometryOf(box);
    const QRect both = g.intersected(geometryOf(title));
    ASSERT_FALSE(both.isEmpty());
    EXPECT_TRUE(windowAt(both.center()).contains(QStringLiteral("0x%1").arg(box, 0, 16)))
        << "the title window covers the message";

    // The OK button stands at the box's lower right; a click there reaches the box only if
    // nothing covers it.
    const QPoint ok(g.right() - 40, g.bottom() - 20);
    RunTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(ok.x()), QString::number(ok.y()),
                                    QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(waitFor([&] { return !shownWindows().contains(box); }, 5000)) << "the click did not answer the message";
    // Answered, the start goes on: the title window closes and the main window stays.
    EXPECT_TRUE(waitFor([&] { return !shownWindows().contains(title); }, 5000));
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_EQ(shownWindows().size(), 1);
}
