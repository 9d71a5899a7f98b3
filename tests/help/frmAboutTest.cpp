// The version window with real widgets, offscreen.
#include "FontScope.h"
#include "RecordingUi.h"
#include "WaitFor.h"
#include "core/Twips.h"
#include "help/frmAbout.h"
#include "help/ProgramIcon.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Returns once the window is exposed, so that callers read final geometry and visibility. The
// caller owns the window, and ui must outlive it.
std::unique_ptr<frmAbout> openAbout(RecordingUi& ui)
{
    auto d = std::make_unique<frmAbout>(ui);
    d->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    return d;
}
} // namespace

TEST(ProgramIcon, TwoFramesOf32PixelsInSixteenColoursThatDiffer)
{
    const QImage a = IconFrame(0).toImage();
    const QImage b = IconFrame(1).toImage();
    ASSERT_EQ(a.size(), QSize(32, 32));
    ASSERT_EQ(b.size(), QSize(32, 32));
    int differing = 0;
    // The set of colours is made anew for each frame, so the limit of 16 holds for each one
    // separately. Only fully opaque pixels count, which leaves the transparent background out.
    for (const QImage& img : {a, b}) {
        QSet<QRgb> colours;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (qAlpha(img.pixel(x, y)) == 255)
                    colours.insert(img.pixel(x, y));
        EXPECT_LE(colours.size(), 16);
    }
    // The comparison gives 0 or 1, which is added to the count. Alpha is part of the pixel value,
    // so one that is opaque in one frame and clear in the other counts as different.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    EXPECT_GT(differing, 100); // visibly, not a pixel or two
    EXPECT_FALSE(ProgramIcon().isNull());
}

TEST(AboutWindow, TextsButtonAndHelpContext)
{
    RecordingUi ui;
    auto d = openAbout(ui);
    EXPECT_EQ(d->windowTitle(), QStringLiteral(u"バージョン情報"));
    EXPECT_EQ(d->Label1(0)->text(), QStringLiteral("Pastrel for Windows"));
    EXPECT_EQ(d->Label1(1)->text(), QStringLiteral(u"Ver1.00 (32bit版)"));
    EXPECT_EQ(d->Label1(0)->font().family(), QStringLiteral(u"ＭＳ 明朝"));
    EXPECT_EQ(d->Command1()->text(), QStringLiteral(u"OK(&Y)"));
    EXPECT_TRUE(d->Command1()->isDefault());
    EXPECT_EQ(d->helpContextId(), 12);
    // Opening the window must leave no busy state behind and show no message.
    EXPECT_FALSE(ui.busy);
    EXPECT_TRUE(ui.messages.isEmpty());
}

// At the design font the layout is the design; larger fonts scale everything but the icon.
TEST(AboutWindow, LayoutScalesButTheIconFramesKeepTheirSize)
{
    RecordingUi ui;
    // The second size is 1.5 times the design size, so a length of 4440 twips becomes 6660, while
    // the icon stays at 32 pixels.
    for (const double points : {9.75, 14.625}) {
        SCOPED_TRACE(points);
        // Set before the window is built and restored after it is destroyed, because both are
        // locals of the loop body and go in reverse order.
        FontScope font(points);
        auto d = openAbout(ui);
        const double f = points / 9.75;
        // Scales in twips and rounds to pixels once at the end. Rounding first and scaling after
        // could differ by a pixel from the exact geometry expected below.
        const auto px = [&](double t) { return Twips::toPixels(t * f); };
        // The design's width; as high as the etched pair's lower line and the margin above
        // the title (120) below it.
        EXPECT_NEAR(d->width(), px(5895), 1);
        // At factor 1.5 the lower line lies at 1320 * 1.5 + 15 = 1995 twips. One pixel for the
        // line itself and a margin of 180 twips follow.
        EXPECT_NEAR(d->height(), Twips::toPixels(1320 * f + 15) + 1 + px(120), 1);
        EXPECT_EQ(d->Command1()->geometry(), QRect(px(4440), px(480), px(1215), px(375)));
        EXPECT_EQ(d->Label1(0)->pos(), QPoint(px(840), px(120)));
        EXPECT_EQ(d->Label1(1)->pos(), QPoint(px(1080), px(480)));
        EXPECT_DOUBLE_EQ(d->Label1(0)->font().pointSizeF(), 15.75 * f);
        // Sized to its text.
        EXPECT_EQ(d->Label1(0)->size(), d->Label1(0)->sizeHint());
        // Both frames share one place, so that swapping them looks like one moving picture. The
        // position scales with the font and the size does not.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(d->Image1(i)->geometry(), QRect(px(240), px(240), 32, 32)) << i;
        const AboutLayout& l = d->layout();
        EXPECT_EQ(l.line1, QLineF(600 * f, 1320 * f, 5280 * f, 1320 * f));
        // The offset of 15 twips is not scaled, so the two lines stay close together at any font.
        // At factor 1.5 the first runs from 900 to 7920 at height 1980, and the second from 885 to
        // 7935 at height 1995.
        EXPECT_EQ(l.line2, QLineF(600 * f - 15, 1320 * f + 15, 5280 * f + 15, 1320 * f + 15));
        const QSizeF screen = Twips::screenSize();
        // The position is worked out from the window's real size in pixels turned back into twips,
        // so it allows one pixel for rounding each way.
        EXPECT_NEAR(d->x(), Twips::toPixels(CenteredLeft(Twips::fromPixels(d->width()), screen.width())), 1);
        EXPECT_NEAR(d->y(), Twips::toPixels(CenteredTop(Twips::fromPixels(d->height()), screen.height())), 1);
    }
}

TEST(AboutWindow, TheEtchedLinePairIsPainted)
{
    RecordingUi ui;
    // Fixes the design font, since the row sampled below is the unscaled 1320 twips.
    FontScope font(9.75);
    auto d = openAbout(ui);
    const QImage shot = d->grab().toImage();
    const int y = Twips::toPixels(1320);
    // Samples column 200 one pixel above and one below the row of 1320 twips: grey over white
    // gives the etched look. Swapped colours would fail both checks.
    EXPECT_EQ(QColor(shot.pixel(200, y - 1)), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(QColor(shot.pixel(200, y + 1)), QColor(Qt::white));
}

TEST(AboutWindow, IconFramesAlternateOnEachTick)
{
    RecordingUi ui;
    auto d = openAbout(ui);
    // The interval is one second and each wait below allows three, which leaves room for a slow
    // machine.
    EXPECT_EQ(d->Timer1()->interval(), 1000);
    EXPECT_TRUE(d->Timer1()->isActive());
    EXPECT_TRUE(d->Image1(0)->isVisible());
    EXPECT_FALSE(d->Image1(1)->isVisible());
    ASSERT_TRUE(waitFor([&] { return d->Image1(1)->isVisible(); }, 3000));
    // Checked at once after the other frame appears, so both have to change in the same tick. A
    // gap between them would show two icons or none.
    EXPECT_FALSE(d->Image1(0)->isVisible());
    ASSERT_TRUE(waitFor([&] { return d->Image1(0)->isVisible(); }, 3000));
    EXPECT_FALSE(d->Image1(1)->isVisible());
}

TEST(AboutWindow, EnterEscAndTheButtonClose)
{
    RecordingUi ui;
    // The keys go both to the window and to the button, since the button could handle a key itself
    // before the window sees it.
    const std::function<void(frmAbout&)> closers[] = {
        [](frmAbout& d) { QTest::keyClick(&d, Qt::Key_Return); },
        [](frmAbout& d) { QTest::keyClick(d.Command1(), Qt::Key_Return); },
        [](frmAbout& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](frmAbout& d) { QTest::keyClick(d.Command1(), Qt::Key_Escape); },
        [](frmAbout& d) { QTest::mouseClick(d.Command1(), Qt::LeftButton); },
    };
    int n = 0;
    for (const auto& close : closers) {
        SCOPED_TRACE(n++);
        // Each way of closing gets a fresh window, because the one before it is already closed.
        auto d = openAbout(ui);
        int help = 0;
        // Counts requests for help, so a key that closed the window but also asked for its topic
        // would be noticed.
        d->onHelpContext = [&](int) { ++help; };
        close(*d);
        // The window is still read after it has closed, so closing must only hide it. The
        // unique_ptr is what deletes it.
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(help, 0);
    }
}

// The icon is the only picture: a screen reader reads it as a named graphic, not as nothing.
TEST(AboutWindow, TheIconIsANamedGraphicForAScreenReader)
{
    RecordingUi ui;
    auto d = openAbout(ui);
    for (int i = 0; i < 2; ++i) {
        // Qt owns the returned interface, so it is not deleted here. The second frame is hidden
        // when the window opens, and it must have the role and name as well, as it is the visible
        // one after the next tick.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(d->Image1(i));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Graphic) << i;
        EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral(u"プログラムのアイコン")) << i;
    }
}
