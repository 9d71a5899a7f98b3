// The other settings dialog with real widgets and keys, offscreen.
#include "FontScope.h"
#include "MemorySettingsStore.h"
#include "RecordingUi.h"
#include "core/Twips.h"
#include "settings/frmOthers.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace {
// Drives the real dialog with synthetic mouse and key events, then checks its captions, geometry
// and key handling and what it leaves behind. Options, settings store and message recorder belong
// to the fixture and are handed to the dialog, so a test acts on the widgets and reads the outcome
// from the fixture's members. Starting values must be set before open(), which builds and shows
// the dialog from them. The names here stand in box order, which is also the order in which OK
// must write them.
const QStringList kKeys = {QStringLiteral("SecondStart"), QStringLiteral("TitleLogo"), QStringLiteral("BotanVis"),
                           QStringLiteral("Cyaret"),      QStringLiteral("WavPro"),    QStringLiteral("PosMemory"),
                           QStringLiteral("Pastrel")};


// Each test gets a fresh fixture, but rounds inside one test share its lists. The dialog is
// declared last so that it is destroyed first, while the options, store and recorder it was given
// still exist.
class OthersDialog : public ::testing::Test {
protected:
    // May be called again within a test: the assignment replaces the earlier dialog, while options
    // and the recorded lists carry over.
    void open()
    {
        dlg = std::make_unique<frmOthers>(options, store, ui, [this] {
            // Storing the write count instead of a plain flag proves the order: 7 means the layout
            // came after all the writes, a smaller number that it came too early.
            layoutsAfterWrites << store.writes.size();
        });
        dlg->onHelpContext = [this](int id) { helpAsked << id; };
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    // Aims at the indicator near the left edge, because a check box ignores clicks on the empty
    // space beyond its caption, where the centre of a wide box may fall.
    void clickBox(int i) { QTest::mouseClick(dlg->Check1(i), Qt::LeftButton, {}, QPoint(8, dlg->Check1(i)->height() / 2)); }

    Options options;
    MemorySettingsStore store;
    RecordingUi ui;
    QList<qsizetype> layoutsAfterWrites; // how many writes had happened at each layout
    QList<int> helpAsked;
    std::unique_ptr<frmOthers> dlg;
};
} // namespace

TEST_F(OthersDialog, CaptionsAndStatesFollowTheOptionsInBoxOrder)
{
    // The values run in box order, so boxes 1, 3 and 6, counted from zero, come up checked.
    options = {0, 1, 0, 1, 0, 0, 1};
    open();
    const char16_t* captions[7] = {u"複数起動するようにする。(&A)", u"タイトルロゴを表示しない。(&B)",
                                   u"ボタンの名前を表示しない。(&C)", u"キャレットの位置を表示する。(&D)",
                                   u"Windows3.1ﾗｲｸなサウンド設定を使用する。(&E)",
                                   u"終了時の表示位置を記憶しない。(&F)",
                                   u"終了時のクリップボードの内容を記憶する。(&G)"};
    const bool states[7] = {false, true, false, true, false, false, true};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(dlg->Check1(i)->text(), QString::fromUtf16(captions[i])) << i;
        EXPECT_EQ(dlg->Check1(i)->isChecked(), states[i]) << i;
        EXPECT_EQ(dlg->Check1(i)->parentWidget(), dlg->Frame1()) << i;
    }
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral(u"その他の設定"));
    EXPECT_EQ(dlg->Frame1()->title(), QStringLiteral(u"設定(&S)"));
    EXPECT_EQ(dlg->Command1()->text(), QStringLiteral(u"OK(&Y)"));
    EXPECT_EQ(dlg->Command2()->text(), QStringLiteral(u"ｷｬﾝｾﾙ(&N)"));
    EXPECT_TRUE(dlg->Command1()->isDefault());
    EXPECT_EQ(dlg->helpContextId(), 8);
    EXPECT_FALSE(ui.busy);
}

// Geometry at the design font and at larger ones: every part and the window scale together.
TEST_F(OthersDialog, LayoutScalesFromTheDesignAndCentres)
{
    // The scale factors are 1, 4/3 and 2.
    for (const double points : {9.75, 13.0, 19.5}) {
        SCOPED_TRACE(points);
        // The font must be in force before open(), and dlg.reset() ends the dialog before this
        // scope closes.
        FontScope font(points);
        open();
        const double f = points / 9.75;
        const auto px = [&](double twips) { return Twips::toPixels(twips * f); };
        // The design width, or more when a caption needs it (the test machine's face).
        double need = 0;
        for (int i = 0; i < 7; ++i)
            need = std::max(need, Twips::fromPixels(dlg->Check1(i)->sizeHint().width()));
        // Extra width beyond the scaled design. At factor 2 a box has 8670 twips: a caption
        // needing 9000 gives 330, one needing 8000 gives 0.
        const double grow = std::max(0.0, need - 4335 * f);
        // The growth is added after scaling because it was measured at the current font;
        // multiplying it by f would count the scale twice.
        const auto wide = [&](double twips) { return Twips::toPixels(twips * f + grow); };
        // The design's margin of 120 around the frame and below the buttons.
        EXPECT_NEAR(dlg->width(), wide(4815), 1);
        EXPECT_NEAR(dlg->height(), px(2745 + 375 + 120), 1);
        for (int i = 0; i < 7; ++i) {
            const QRect g = dlg->Check1(i)->geometry();
            // Relative to the frame, not the window. The last box starts at 240 + 315 * 6 = 2130
            // and ends at 2445, inside the frame's height of 2565.
            EXPECT_EQ(g, QRect(px(120), px(240 + 315 * i), wide(4335), px(315))) << i;
            EXPECT_GE(g.width(), dlg->Check1(i)->sizeHint().width()) << "caption cut: " << i;
        }
        EXPECT_EQ(dlg->Frame1()->geometry(), QRect(px(120), px(120), wide(4575), px(2565)));
        // Extra width moves the buttons to the right but does not stretch them.
        EXPECT_EQ(dlg->Command1()->geometry(), QRect(wide(2040), px(2745), px(1215), px(375)));
        EXPECT_EQ(dlg->Command2()->geometry(), QRect(wide(3360), px(2745), px(1215), px(375)));
        const QSizeF screen = Twips::screenSize();
        // Starts from the actual window size, so a pixel of rounding there is not counted again in
        // the position.
        EXPECT_NEAR(dlg->x(), Twips::toPixels(CenteredLeft(Twips::fromPixels(dlg->width()), screen.width())), 1);
        EXPECT_NEAR(dlg->y(), Twips::toPixels(CenteredTop(Twips::fromPixels(dlg->height()), screen.height())), 1);
        dlg.reset();
    }
}

TEST_F(OthersDialog, OkStaysDisabledUntilAClickAndEnterDoesNothingBefore)
{
    open();
    EXPECT_FALSE(dlg->Command1()->isEnabled());
    // Return on the window goes to the default button, which must not react while disabled. The
    // next line tries the keypad's Enter from a box.
    QTest::keyClick(dlg.get(), Qt::Key_Return);
    QTest::keyClick(dlg->Check1(0), Qt::Key_Enter);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(store.writes.isEmpty());

    clickBox(2);
    clickBox(2); // back to its first state: OK stays enabled
    EXPECT_TRUE(dlg->Command1()->isEnabled());
    QTest::keyClick(dlg.get(), Qt::Key_Return);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(store.writes.size(), 7); // all seven, unchanged
}

TEST_F(OthersDialog, SpaceOnABoxCountsAsAClick)
{
    open();
    dlg->Check1(4)->setFocus();
    // The check box itself turns Space into a click, so enabling OK cannot depend on mouse events
    // alone.
    QTest::keyClick(dlg->Check1(4), Qt::Key_Space);
    EXPECT_TRUE(dlg->Check1(4)->isChecked());
    EXPECT_TRUE(dlg->Command1()->isEnabled());
}

TEST_F(OthersDialog, OkWritesTheSevenInOrderThenLaysOutTheStatusBar)
{
    // Box 4 starts set and is never clicked, so its 1 must survive. The clicks go 3, 1, 6, which
    // shows that the writes follow box order and not click order.
    options = {0, 1, 0, 0, 1, 0, 0};
    open();
    clickBox(3); // Cyaret on
    clickBox(1); // TitleLogo off
    clickBox(6); // Pastrel on
    QTest::mouseClick(dlg->Command1(), Qt::LeftButton);

    QStringList expected;
    const char* values[7] = {"0", "0", "0", "1", "1", "0", "1"};
    for (int i = 0; i < 7; ++i)
        expected << QStringLiteral("Settei/") + kKeys[i] + u'=' + QLatin1String(values[i]);
    EXPECT_EQ(store.writes, expected);
    EXPECT_EQ(options, (Options{0, 0, 0, 1, 1, 0, 1}));
    // One entry of 7: a single layout, after the last write.
    EXPECT_EQ(layoutsAfterWrites, QList<qsizetype>{7});
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Cancel, and Esc on the window and on each kind of control, leave everything as it was.
TEST_F(OthersDialog, CancelAndEscWriteNothingEvenAfterClicks)
{
    const Options before{0, 1, 1, 0, 0, 1, 0};
    // Each closer takes the dialog as an argument because every round opens a new one.
    const std::function<void(frmOthers&)> closers[] = {
        [](frmOthers& d) { QTest::mouseClick(d.Command2(), Qt::LeftButton); },
        [](frmOthers& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](frmOthers& d) { QTest::keyClick(d.Check1(5), Qt::Key_Escape); },
        [](frmOthers& d) { QTest::keyClick(d.Command1(), Qt::Key_Escape); },
        [](frmOthers& d) { QTest::keyClick(d.Command2(), Qt::Key_Escape); },
    };
    int n = 0;
    for (const auto& close : closers) {
        SCOPED_TRACE(n++);
        // Only the options are reset per round. The store and layout list are never cleared, so a
        // stray write would also fail the later rounds.
        options = before;
        open();
        // Every box now differs from its starting state, so a change leaking from any of them into
        // the options would show.
        for (int i = 0; i < 7; ++i)
            clickBox(i);
        close(*dlg);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
        EXPECT_EQ(options, before);
        EXPECT_TRUE(store.writes.isEmpty());
        EXPECT_TRUE(layoutsAfterWrites.isEmpty());
    }
}

// A stored SecondStart other than 0 or 1 counts as set; only OK turns it into "1".
TEST_F(OthersDialog, OddSecondStartShowsCheckedAndIsWrittenAsOneOnlyOnOk)
{
    options.SecondStart = 7;
    open();
    EXPECT_TRUE(dlg->Check1(0)->isChecked());
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_EQ(options.SecondStart, 7);

    open();
    // This click serves only to enable OK. Box 0 stays untouched, yet its 7 must be written as 1.
    clickBox(1);
    QTest::mouseClick(dlg->Command1(), Qt::LeftButton);
    EXPECT_EQ(options.SecondStart, 1);
    EXPECT_EQ(store.writes.first(), QStringLiteral("Settei/SecondStart=1"));
}

TEST_F(OthersDialog, AFailingWriteIsReportedOnceAndTheStatusBarStillFollows)
{
    store.readOnly = true;
    open();
    clickBox(3);
    QTest::mouseClick(dlg->Command1(), Qt::LeftButton);
    // Seven failing writes must give one message, not seven.
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral(u"設定を書き込めません。")});
    // The new value holds in memory even though it could not be stored.
    EXPECT_EQ(options.Cyaret, 1);
    EXPECT_EQ(layoutsAfterWrites.size(), 1);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(OthersDialog, F1AsksForContextEightFromTheWindowAndItsControls)
{
    open();
    QTest::keyClick(dlg.get(), Qt::Key_F1);
    QTest::keyClick(dlg->Check1(2), Qt::Key_F1);
    // One entry per key press: F1 on a box reaches the dialog once and is not reported twice.
    EXPECT_EQ(helpAsked, (QList<int>{8, 8}));
    EXPECT_TRUE(dlg->isVisible());
}
