// The real program under a real window manager, started with a window place saved on a larger
// screen: its window, frame and all, lies on this screen at no less than the default size.
#include "ProgramProcess.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
QString mainWindowOf(qint64 pid) { return desktop::Current().windowsOf(pid, QStringLiteral("^Pastrel for Windows$")).value(0); }

// The client area as the X server has it, and the window manager's frame around it.
struct Placed {
    QRect client;
    QMargins frame;
    QRect framed() const { return client.marginsAdded(frame); }
};

Placed placeOf(const QString& id) { return {desktop::Current().geometryOf(id), desktop::Current().frameOf(id)}; }
} // namespace

TEST(WindowPlace, APlaceSavedOnALargerScreenComesBackWholeOnThisOne)
{
    PASTREL_SKIP_WITHOUT_DESKTOP();
    ProgramUnderTest run;
    ASSERT_EQ(run.prepare(true).toStdString(), "");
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
        putBytes(run.ini, QStringLiteral("[Position]\nMainLeft=%1\nMainTop=%2\nMainWidth=%3\nMainHeight=%4\n[Settei]\nTitleLogo=1\n")
                          .arg(c.saved.left() * 15).arg(c.saved.top() * 15).arg(c.saved.width() * 15).arg(c.saved.height() * 15)
                          .toUtf8());
        QProcess program;
        ASSERT_TRUE(run.launch(program));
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
}
