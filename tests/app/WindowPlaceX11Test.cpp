// The real program under a real window manager, started with a window place saved on a larger
// screen: its window, frame and all, lies on this screen at no less than the default size.
#include "ProgramProcess.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "WindowManager.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
QString mainWindowOf(qint64 pid)
{
    return RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                            QString::number(pid), QStringLiteral("--name"), QStringLiteral("^Pastrel for Windows$")})
        .section(u'\n', 0, 0);
}

// The client area as the X server has it, and the window manager's frame around it.
struct Placed {
    QRect client;
    QMargins frame;
    QRect framed() const { return client.marginsAdded(frame); }
};

Placed placeOf(const QString& id)
{
    const QString info = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const auto field = [&](const char* name) {
        return QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name))).match(info).captured(1).toInt();
    };
    Placed p;
    p.client = QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
    const QString extents = RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
    if (m.hasMatch())
        p.frame = QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
    return p;
}
} // namespace

TEST(WindowPlace, APlaceSavedOnALargerScreenComesBackWholeOnThisOne)
{
    if (QGuiApplication::platformName() != u"xcb")
        GTEST_SKIP() << "needs an X server";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess wm;
    const QString wmError = StartWindowManagerIfNone(wm, dir.filePath(QStringLiteral("wm")));
    ASSERT_TRUE(wmError.isEmpty()) << wmError.toStdString();
    const QString appDir = dir.filePath(QStringLiteral("app"));
    ASSERT_TRUE(CopyProgramFolder(QStringLiteral(PASTREL_EXE), appDir));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QSize least(5000 / 15, 3000 / 15);

    const struct {
        const char* what;
        QRect saved; // pixels
    } cases[] = {
        // From a screen of 2560 x 1440: it reaches far past this one's right and bottom edges.
        {"left 1000 px, 2000 x 600 px", QRect(1000, screen.height() - 200, 2000, 600)},
        // Small, at the far corner of a larger screen.
        {"400 x 300 px near the corner", QRect(screen.width() - 20, screen.height() - 10, 400, 300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString ini = dir.filePath(QStringLiteral("config/Pastrel/Pastrel.ini"));
        putBytes(ini, QStringLiteral("[Position]\nMainLeft=%1\nMainTop=%2\nMainWidth=%3\nMainHeight=%4\n[Settei]\nTitleLogo=1\n")
                          .arg(c.saved.left() * 15).arg(c.saved.top() * 15).arg(c.saved.width() * 15).arg(c.saved.height() * 15)
                          .toUtf8());
        QProcess program;
        program.setProcessEnvironment(PrivateFoldersEnvironment(dir.path()));
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(appDir + QStringLiteral("/pastrel"), {});
        ASSERT_TRUE(program.waitForStarted());
        QString id;
        ASSERT_TRUE(waitFor([&] { return !(id = mainWindowOf(program.processId())).isEmpty(); }, 15000)) << "no window";
        // Framed, and moved once more where the frame stands out.
        Placed p;
        EXPECT_TRUE(waitFor([&] {
            p = placeOf(id);
            return !p.frame.isNull() && QRect(QPoint(), screen).contains(p.framed());
        }, 5000)) << "framed window at " << p.framed().x() << "," << p.framed().y() << " " << p.framed().width() << " x "
                  << p.framed().height() << " on " << screen.width() << " x " << screen.height();
        EXPECT_GE(p.client.width(), std::min(c.saved.width(), least.width()));
        EXPECT_GE(p.client.height(), std::min(c.saved.height(), least.height()));
        // Only as much smaller as the frame needs.
        EXPECT_EQ(p.client.width(), std::min(c.saved.width(), screen.width() - p.frame.left() - p.frame.right()));
        EXPECT_EQ(p.client.height(), std::min(c.saved.height(), screen.height() - p.frame.top() - p.frame.bottom()));
        StopProcess(program, 10000, 2000);
    }
    StopProcess(wm, 5000, 2000);
}
