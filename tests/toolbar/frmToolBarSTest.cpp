// The toolbar settings dialog with real widgets and keys, offscreen.
#include "MemorySettingsStore.h"
#include "RecordingToolbarHost.h"
#include "RecordingUi.h"
#include "ToolTables.h"
#include "core/Twips.h"
#include "platform/fontconfig/Fonts.h"
#include "toolbar/frmToolBarS.h"
#include "toolbar/ToolbarStrip.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRawFont>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {
const QString kDefault = QStringLiteral("0,1,2,98,3,4,5,6,7,8,9,10,11,99");

// The members are public because the cancel cases reach them through a DialogFixture reference
// from lambdas. The dialog is declared last and is destroyed before the state, store and ui it
// works on.
class DialogFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        state.toolbarOrder = orderFrom(kDefault);
        open();
    }
    // Apart from SetUp so that a test can open the dialog again. The old dialog is replaced, while
    // the state, the store and the counters carry over.
    void open()
    {
        dlg = std::make_unique<frmToolBarS>(state, store, ui, [this] { ++relayouts; });
        dlg->onHelpContext = [this](int id) { helpAsked << id; };
        dlg->show();
    }
    // Sets current row and selection together, so just this row is selected whatever was before. A
    // negative row clears the selection but leaves the current item alone.
    void select(QListWidget* list, int row)
    {
        if (row < 0)
            list->clearSelection();
        else
            list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
    void click(int command) { QTest::mouseClick(dlg->Command(command), Qt::LeftButton); }
    QStringList lines(QListWidget* list) const
    {
        QStringList l;
        for (int i = 0; i < list->count(); ++i)
            l << list->item(i)->text();
        return l;
    }
    // Asks for the selected item and not the current row, because a list can have a current row
    // with nothing selected. -1 means none, as in the editor.
    int selected(QListWidget* list) const
    {
        const auto sel = list->selectedItems();
        return sel.isEmpty() ? -1 : list->row(sel.first());
    }
    // A user's double click begins with a single one, so both are sent. They go to the viewport,
    // which receives a list's mouse events and whose coordinates visualItemRect uses.
    void dblClickRow(QListWidget* list, int row)
    {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    AppState state;
    MemorySettingsStore store;
    RecordingUi ui;
    // Counts calls of the callback that the dialog runs to have the toolbar laid out again.
    int relayouts = 0;
    QList<int> helpAsked;
    std::unique_ptr<frmToolBarS> dlg;
};

TEST_F(DialogFixture, OpensWithTheCurrentOrder)
{
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral(u"ツールバーの設定"));
    QStringList shown;
    for (int i : {0, 1, 2})
        shown << state.ToolNames[i];
    shown << QStringLiteral("  ----------  ");
    for (int i = 3; i <= 11; ++i)
        shown << state.ToolNames[i];
    EXPECT_EQ(lines(dlg->List1()), shown);
    QStringList hidden;
    for (int i = 12; i <= 20; ++i)
        hidden << state.ToolNames[i];
    EXPECT_EQ(lines(dlg->List2()), hidden);
    EXPECT_EQ(selected(dlg->List1()), -1);
    // OK is the default button from the start but stays disabled until an operation changes the
    // order.
    EXPECT_FALSE(dlg->Command(1)->isEnabled());
    EXPECT_TRUE(dlg->Command(1)->isDefault());
    EXPECT_EQ(dlg->helpContextId(), 4);
    EXPECT_FALSE(ui.busy);
    // Busy went on and off again at least once while the dialog was opened.
    EXPECT_GE(ui.busyChanges, 2);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(dlg->Command(4)->text(), QStringLiteral(u"→(&R)"));
    EXPECT_EQ(dlg->Command(6)->text(), QStringLiteral(u"ｾﾊﾟﾚｰﾄ(&S)"));
    EXPECT_EQ(dlg->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral(u"表示するボタン(&A):"));
}

TEST_F(DialogFixture, ButtonsRunTheOperationsAndTheFirstThatActsEnablesOk)
{
    // With no selection in either list, hide, the up button and the separator are refused, and a
    // refusal must not enable OK.
    click(8); // nothing selected: nothing happens
    click(4);
    click(6);
    EXPECT_FALSE(dlg->Command(1)->isEnabled());

    select(dlg->List1(), 0);
    click(8); // the first line cannot move up
    EXPECT_FALSE(dlg->Command(1)->isEnabled());
    // Buttons 0 and 1 change places, and the selection follows button 0 to row 1.
    click(9); // down: text clipboard now second
    EXPECT_TRUE(dlg->Command(1)->isEnabled());
    EXPECT_EQ(dlg->List1()->item(1)->text(), state.ToolNames[0]);
    EXPECT_EQ(selected(dlg->List1()), 1);

    // Button 0 goes to the end of the hidden list, as nothing is selected there. Row 1 stays
    // selected and now holds button 2.
    click(4); // hide it
    EXPECT_EQ(lines(dlg->List2()).last(), state.ToolNames[0]);
    EXPECT_EQ(selected(dlg->List1()), 1);
    select(dlg->List2(), 0); // 印刷
    // Button 12 goes in at row 1, which pushes the selected button 2 to row 2. In the hidden list
    // row 0 stays selected and now holds 13.
    click(5);                // show before the selected line
    EXPECT_EQ(dlg->List1()->item(1)->text(), state.ToolNames[12]);
    EXPECT_EQ(selected(dlg->List1()), 2);
    EXPECT_EQ(selected(dlg->List2()), 0);
    // The separator goes before button 2, giving 1,12,98,2; the older separator after 2 is still
    // there.
    click(6);
    EXPECT_EQ(dlg->List1()->item(2)->text(), QStringLiteral("  ----------  "));
    EXPECT_EQ(ToolbarOrderText(dlg->editor().order()), QStringLiteral("1,12,98,2,98,3,4,5,6,7,8,9,10,11,99"));
    EXPECT_EQ(ToolbarOrderText(state.toolbarOrder), kDefault) << "only OK hands the order back";
}

TEST_F(DialogFixture, EnterAndDoubleClickInTheLists)
{
    // Twelve buttons and a separator precede nothing else: row 12 is the last line, button 11.
    select(dlg->List1(), 12); // No.9
    QTest::keyClick(dlg->List1(), Qt::Key_Return);
    EXPECT_EQ(dlg->List1()->count(), 12);
    EXPECT_EQ(lines(dlg->List2()).last(), QStringLiteral("No.9"));
    EXPECT_TRUE(dlg->isVisible()) << "Enter in the list is not OK";
    EXPECT_EQ(relayouts, 0);

    // Hiding the last line left nothing selected in the first list, so button 12 is appended at
    // its end. This time the keypad's Enter is used.
    select(dlg->List2(), 0);
    QTest::keyClick(dlg->List2(), Qt::Key_Enter);
    EXPECT_EQ(lines(dlg->List1()).last(), state.ToolNames[12]);
    EXPECT_TRUE(dlg->isVisible());

    dblClickRow(dlg->List1(), 0);
    EXPECT_FALSE(lines(dlg->List1()).contains(state.ToolNames[0]));
    dblClickRow(dlg->List2(), 0);
    // The hidden list went from 9 to 10, back to 9, to 10 with button 0, and the last double click
    // shows one again.
    EXPECT_EQ(lines(dlg->List2()).size(), 9);
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(DialogFixture, OkStoresSavesAndLaysOutOnce)
{
    // Row 3 is the separator. Hiding it is a change like any other and enables OK.
    select(dlg->List1(), 3);
    click(4); // the separator
    click(1);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(dlg->isVisible());
    const QString text = QStringLiteral("0,1,2,3,4,5,6,7,8,9,10,11,99");
    EXPECT_EQ(ToolbarOrderText(state.toolbarOrder), text);
    // Exactly one setting is written, and its text is the order now held in the state.
    EXPECT_EQ(store.writes, QStringList{QStringLiteral("Settei/ToolBar=") + text});
    EXPECT_EQ(relayouts, 1);
    EXPECT_FALSE(ui.busy);
}

TEST_F(DialogFixture, EnterPressesOkOnlyWhenEnabled)
{
    // Enter on the dialog goes to the default button. While OK is disabled it neither closes the
    // dialog nor rejects it.
    QTest::keyClick(dlg.get(), Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible());
    select(dlg->List1(), 0);
    click(9);
    QTest::keyClick(dlg.get(), Qt::Key_Return);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(relayouts, 1);
}

TEST_F(DialogFixture, CancelAndEscapeChangeNothing)
{
    struct Case {
        const char* how;
        // Takes the fixture as an argument because open() makes a new dialog in each pass; a
        // pointer kept here would go stale.
        std::function<void(DialogFixture&)> close;
    };
    const Case cases[] = {
        {"cancel", [](DialogFixture& f) { f.click(2); }},
        {"escape on the dialog", [](DialogFixture& f) { QTest::keyClick(f.dlg.get(), Qt::Key_Escape); }},
        {"escape in a list", [](DialogFixture& f) { QTest::keyClick(f.dlg->List1(), Qt::Key_Escape); }},
        {"escape on a button", [](DialogFixture& f) { QTest::keyClick(f.dlg->Command(4), Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        open();
        select(dlg->List1(), 0);
        // Two lines are hidden first, so there are changes to throw away. Row 0 stays selected
        // after the first click, which lets the second one act.
        click(4);
        click(4);
        c.close(*this);
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
        EXPECT_FALSE(dlg->isVisible());
        // The state is shared by the passes, so an order leaking out of one would also spoil the
        // next.
        EXPECT_EQ(ToolbarOrderText(state.toolbarOrder), kDefault);
        EXPECT_TRUE(store.writes.isEmpty());
        EXPECT_EQ(relayouts, 0);
    }
}

TEST_F(DialogFixture, F1AsksForHelpTopicFour)
{
    QTest::keyClick(dlg.get(), Qt::Key_F1);
    // The key is pressed in a list this time, and the request has to reach the dialog's handler
    // once, not be swallowed by the list.
    QTest::keyClick(dlg->List2(), Qt::Key_F1);
    EXPECT_EQ(helpAsked, (QList<int>{4, 4}));
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(DialogFixture, FailedSaveIsReportedAndTheToolbarStillFollows)
{
    // The write fails, yet the new order is taken over, the toolbar is laid out once and the
    // dialog closes. The message is the one sign that the setting was not stored.
    store.readOnly = true;
    select(dlg->List1(), 0);
    click(4);
    click(1);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral(u"設定を書き込めません。")});
    EXPECT_EQ(ui.messages.first().icon, MsgIcon::None);
    EXPECT_EQ(ToolbarOrderText(state.toolbarOrder), QStringLiteral("1,2,98,3,4,5,6,7,8,9,10,11,99"));
    EXPECT_EQ(relayouts, 1);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(ui.busy);
}

TEST(ToolbarSettingsDialog, HidingEverythingGivesAnEmptyToolbarThatStaysHiddenWhenSwitchedOff)
{
    AppState state;
    state.toolbarOrder = orderFrom(kDefault);
    // Switched off before the dialog opens; relayout has to respect this and not bring the strip
    // back.
    state.ToolbarSwitch = false;
    MemorySettingsStore store;
    RecordingUi ui;
    RecordingToolbarHost host(state);
    ToolbarStrip strip(state, host);
    host.showCurrentFormat = [&](int f) { strip.showCurrentFormat(f); };
    strip.resize(600, 33);
    strip.LayoutToolbar();
    strip.hide();

    frmToolBarS dlg(state, store, ui, [&] { strip.relayout(); });
    dlg.show();
    // Row 0 is selected anew for each click, until buttons and separator are gone.
    while (dlg.List1()->count() > 0) {
        dlg.List1()->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        QTest::mouseClick(dlg.Command(4), Qt::LeftButton);
    }
    QTest::mouseClick(dlg.Command(1), Qt::LeftButton);
    EXPECT_EQ(store.get(QStringLiteral("Settei"), QStringLiteral("ToolBar")), QStringLiteral("99"));
    EXPECT_TRUE(strip.isHidden());
    // An image at or below row 33, the strip's height, is out of sight even if the strip is shown.
    for (int i = 0; i < kItemCount; ++i)
        EXPECT_GE(strip.Image1(i)->y(), 33) << i;

    // Opened on the order that the first OK left in the state, so an order of nothing but the end
    // mark must load again.
    frmToolBarS again(state, store, ui, [&] { strip.relayout(); });
    EXPECT_EQ(again.List1()->count(), 0);
    EXPECT_EQ(again.List2()->count(), 21);

    // Switched on, the strip comes back with the buttons shown again.
    state.ToolbarSwitch = true;
    // With all 21 buttons hidden the list runs by number, so row 3 is button 3. As the one button
    // shown it gets the first place.
    again.List2()->setCurrentRow(3, QItemSelectionModel::ClearAndSelect);
    QTest::mouseClick(again.Command(5), Qt::LeftButton);
    QTest::mouseClick(again.Command(1), Qt::LeftButton);
    EXPECT_FALSE(strip.isHidden());
    EXPECT_EQ(strip.Image1(3)->geometry(), QRect(8, 3, 25, 25));
}

TEST(ToolbarSettingsDialog, ScalesWithItsFontAndCentresOnTheScreen)
{
    // The application font is shared by the whole test program, so it is kept here and put back at
    // the end.
    const QFont appFont = QApplication::font();
    struct Case {
        double points;
        double f;
    };
    // 9.75 points is the size of the design, factor 1; twice that size doubles the measures.
    for (const Case c : {Case{9.75, 1.0}, Case{19.5, 2.0}}) {
        SCOPED_TRACE(c.points);
        QFont font = appFont;
        font.setPointSizeF(c.points);
        QApplication::setFont(font);
        AppState state;
        state.toolbarOrder = orderFrom(kDefault);
        MemorySettingsStore store;
        RecordingUi ui;
        frmToolBarS dlg(state, store, ui, {});
        // Heights and tops follow the design; the lists are at least their design width and
        // grow alike, what stands right of a list moving with it.
        const QRect l1 = dlg.List1()->geometry(), l2 = dlg.List2()->geometry();
        // At factor 1 this is 16, 32, 137 by 116 pixels. The 150 twips are added after scaling, so
        // at factor 2 the height is (3180 + 150) / 15 = 222 pixels, not 232.
        const QRect design1 = Twips::toPixels(240 * c.f, 480 * c.f, 2055 * c.f, 1590 * c.f + 150);
        EXPECT_EQ(l1.topLeft(), design1.topLeft());
        EXPECT_EQ(l1.height(), design1.height());
        EXPECT_GE(l1.width(), design1.width());
        EXPECT_EQ(l2.size(), l1.size());
        EXPECT_EQ(l2.top(), l1.top());
        // How far the names widened a list beyond its design. One list's growth shifts what stands
        // between the lists and the second list itself; OK and the dialog's width take it twice.
        const int grow = l1.width() - design1.width();
        // Allows one pixel, since positions that are sums of separately rounded parts can differ
        // by that much.
        auto near = [](int actual, double twips) { EXPECT_NEAR(actual, twips / 15, 1.0); };
        near(l2.left() - grow, 3600 * c.f);
        EXPECT_EQ(dlg.Command(8)->geometry(), Twips::toPixels(600 * c.f, 2280 * c.f, 615 * c.f, 375 * c.f));
        const QRect ok = dlg.Command(1)->geometry(), hide = dlg.Command(4)->geometry();
        EXPECT_EQ(ok.size(), Twips::toPixels(0, 0, 1215 * c.f, 375 * c.f).size());
        near(ok.left() - 2 * grow, 3120 * c.f);
        near(ok.top(), 2280 * c.f);
        near(hide.left() - grow, 2400 * c.f);
        // Cancel's right edge lines up with the second list's, however wide the lists became.
        near(dlg.Command(2)->geometry().right() - l2.right(), 0);
        const QPoint label2 = dlg.findChild<QLabel*>(QStringLiteral("Label2"))->pos();
        near(label2.x() - grow, 3600 * c.f);
        near(label2.y(), 240 * c.f);
        near(dlg.width() - 2 * grow, 5895 * c.f);
        EXPECT_EQ(dlg.height(), Twips::toPixels(2865 * c.f));
        near(dlg.x(), CenteredLeft(Twips::fromPixels(dlg.width())));
        EXPECT_EQ(dlg.y(), Twips::toPixels(CenteredTop(2865 * c.f)));
    }
    QApplication::setFont(appFont);
}

// Every name in one font with its kana, and whole in its list in every order.
TEST(ToolbarSettingsDialog, EveryNameFitsItsListInTheOneUiFont)
{
    const QFont appFont = QApplication::font();
    // Runs before the dialogs are made, so they pick up the font as they are built.
    UseJapaneseUiFont();
    ASSERT_FALSE(JapaneseUiFamily().isEmpty()) << "no Japanese font installed";
    const QString all = QStringLiteral("0,1,2,98,3,4,5,6,7,8,9,10,11,98,12,13,14,15,16,17,18,19,20,99");
    // The three orders put the names in different lists: split between both, all in the first, all
    // in the second. Both lists are therefore tested with the longest name.
    for (const QString& order : {kDefault, all, QStringLiteral("99")}) {
        SCOPED_TRACE(order.toStdString());
        AppState state;
        state.toolbarOrder = orderFrom(order);
        MemorySettingsStore store;
        RecordingUi ui;
        frmToolBarS dlg(state, store, ui, {});
        dlg.show();
        // The lists get their final size through events; before that the viewport width would not
        // be the one on screen.
        QApplication::processEvents();
        for (QListWidget* list : {dlg.List1(), dlg.List2()}) {
            SCOPED_TRACE(list->objectName().toStdString());
            // QFontInfo tells which font was really found, where QFont would just repeat the one
            // asked for.
            EXPECT_EQ(QFontInfo(list->font()).family(), JapaneseUiFamily());
            const QFontMetrics fm(list->font());
            // The primary font's own glyphs; QFontMetrics::inFont would count fallback fonts too.
            const QRawFont raw = QRawFont::fromFont(list->font());
            // Room the item needs on both sides of its text: the style's focus margin plus one
            // pixel, twice. A margin of 2 gives 2 * (2 + 1) = 6.
            const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
            for (int i = 0; i < list->count(); ++i) {
                const QString text = list->item(i)->text();
                // Goes by code points, so a character stored as a surrogate pair is looked up once
                // and whole.
                for (char32_t ch : text.toUcs4())
                    EXPECT_TRUE(raw.supportsCharacter(ch)) << text.toStdString() << " needs a fallback font";
                EXPECT_LE(fm.horizontalAdvance(text) + margins, list->viewport()->width()) << text.toStdString();
            }
            // A range of 0 means that no part of a line lies beyond the viewport, which confirms
            // the measured widths.
            EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
            EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
        }
    }
    QApplication::setFont(appFont);
}
} // namespace
