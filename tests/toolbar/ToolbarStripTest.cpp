// The strip with real widgets and mouse events, offscreen.
#include "MouseMoves.h"
#include "RecordingToolbarHost.h"
#include "ToolTables.h"
#include "core/Twips.h"
#include "toolbar/ToolbarStrip.h"

#include <QPaintEvent>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <array>
#include <memory>
#include <optional>
#include <ostream>

namespace {
// A shown strip with all 21 buttons on a recording host. The members are declared in the order
// they depend on each other, so the strip goes before the host and the state it was built on.
class StripFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.toolbarOrder = orderFrom(QStringLiteral("0,1,2,98,3,4,5,6,7,8,9,10,11,98,12,13,14,15,16,17,18,19,20,99"));
        host.clipboardFormats = {1, 2, 3};
        strip = std::make_unique<ToolbarStrip>(state, host);
        // Connected after the strip is made, since the strip needs the host first. The host
        // reaches the strip's format display and name label through these two hooks.
        host.showCurrentFormat = [this](int f) { strip->showCurrentFormat(f); };
        host.hideNameLabel = [this] { strip->hideNameLabel(); };
        // Wider than the buttons need. They end at 120 + 21 * 375 + 2 * 30 = 8055 twips, or pixel
        // 537, which leaves free background to the right for the tests that point there.
        strip->resize(700, 33);
        strip->LayoutToolbar();
        strip->show();
        // Entries logged by building and laying out are dropped, so a test sees what its own
        // events caused.
        host.log.clear();
    }
    // Image geometry is relative to the strip, the same coordinates in which the mouse events are
    // sent to it.
    QPoint faceCentre(int i) const { return strip->Image1(i)->geometry().center(); }
    QPoint glyphCentre(int i) const { return strip->Image3(i)->geometry().center(); }
    // Just inside the face's corner, beside the glyph.
    QPoint faceCorner(int i) const { return strip->Image1(i)->geometry().topLeft() + QPoint(1, 1); }

    AppState state;
    RecordingToolbarHost host{state};
    std::unique_ptr<ToolbarStrip> strip;
};

TEST_F(StripFixture, TwipsBecomePixelsOnlyAtFifteenToOne)
{
    // 120 twips from the left are 8 pixels and 375 twips are 25. The raised and the pressed face
    // share one place, and visibility decides which is seen.
    EXPECT_EQ(strip->Image1(0)->geometry(), QRect(8, 3, 25, 25));
    EXPECT_EQ(strip->Image2(0)->geometry(), QRect(8, 3, 25, 25));
    EXPECT_EQ(strip->Image3(0)->geometry(), QRect(11, 6, 20, 20)) << "current format: glyph at +45";
    // Button 1 starts at 120 + 375 = 495 twips, pixel 33. Its glyph sits 2 pixels in, against 3
    // for the current format's button, so it starts at 35.
    EXPECT_EQ(strip->Image3(1)->geometry(), QRect(35, 5, 20, 20));
    // Three buttons and a separator of 30 twips come before it: 120 + 3 * 375 + 30 = 1275 twips,
    // pixel 85.
    EXPECT_EQ(strip->Image1(3)->geometry(), QRect(85, 3, 25, 25));
    // Format 0 is the current one at the start, and its button shows the pressed face without
    // being held.
    EXPECT_TRUE(strip->Image2(0)->isVisible());
    EXPECT_FALSE(strip->Image1(0)->isVisible());
    EXPECT_TRUE(strip->Image1(1)->isVisible());
    EXPECT_EQ(strip->Image1(3)->pixmap().size(), QSize(25, 25));
    EXPECT_EQ(strip->Image3(3)->pixmap().size(), QSize(20, 20));
}

struct ClickCase {
    const char* name;
    int item;
    Qt::MouseButton button;
    bool onGlyph;
    QStringList actions;
};
// The fixture is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class StripClickTest : public StripFixture, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(StripClickTest, AnyImageOfTheButtonActsAsTheButton)
{
    const ClickCase& c = GetParam();
    // The corner point lies one pixel inside the face and the glyph starts at two, so the two
    // points hit different images of the same button.
    const QPoint at = c.onGlyph ? glyphCentre(c.item) : faceCorner(c.item);
    QTest::mousePress(strip.get(), c.button, {}, at);
    QTest::mouseRelease(strip.get(), c.button, {}, at);
    EXPECT_EQ(host.actions(), c.actions);
}

// On a memory button left copies, right pastes and middle deletes. Command buttons run on left,
// and the middle button on 12 does nothing. A right click on a format button makes that format
// current before it deletes, and the order of the two entries is part of the check.
INSTANTIATE_TEST_SUITE_P(
    Cases, StripClickTest,
    ::testing::Values(ClickCase{"left_glyph", 3, Qt::LeftButton, true, {QStringLiteral("CopyToClipboard 3")}},
                      ClickCase{"left_face", 3, Qt::LeftButton, false, {QStringLiteral("CopyToClipboard 3")}},
                      ClickCase{"right_glyph", 7, Qt::RightButton, true, {QStringLiteral("PasteToMemory 7")}},
                      ClickCase{"middle_glyph", 11, Qt::MiddleButton, true, {QStringLiteral("DeleteItem 11")}},
                      ClickCase{"middle_face", 4, Qt::MiddleButton, false, {QStringLiteral("DeleteItem 4")}},
                      ClickCase{"command_glyph", 16, Qt::LeftButton, true, {QStringLiteral("runCommand 16")}},
                      ClickCase{"command_face", 20, Qt::LeftButton, false, {QStringLiteral("runCommand 20")}},
                      ClickCase{"middle_command", 12, Qt::MiddleButton, true, {}},
                      ClickCase{"format_right", 2, Qt::RightButton, true,
                                {QStringLiteral("setTodayForm 2"), QStringLiteral("DeleteItem 2")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StripFixture, PressedLookAndOverlayUntilRelease)
{
    QTest::mousePress(strip.get(), Qt::MiddleButton, {}, glyphCentre(5));
    // While held, the pressed face replaces the raised one and the overlay takes the glyph's
    // place. Image4 is indexed by kind of press, not by button: 2 here for the middle button.
    EXPECT_TRUE(strip->ToolPressActive());
    EXPECT_FALSE(strip->Image1(5)->isVisible());
    EXPECT_TRUE(strip->Image2(5)->isVisible());
    EXPECT_FALSE(strip->Image3(5)->isVisible());
    EXPECT_TRUE(strip->Image4(2)->isVisible());
    // The overlay stands 3 pixels in from the face on both axes; the face's top is 3, hence 6.
    EXPECT_EQ(strip->Image4(2)->geometry(), QRect(strip->Image1(5)->x() + 3, 6, 20, 20));
    QTest::mouseRelease(strip.get(), Qt::MiddleButton, {}, glyphCentre(5));
    EXPECT_FALSE(strip->ToolPressActive());
    EXPECT_TRUE(strip->Image1(5)->isVisible());
    EXPECT_TRUE(strip->Image3(5)->isVisible());
    EXPECT_FALSE(strip->Image4(2)->isVisible());
    EXPECT_EQ(host.actions(), QStringList{QStringLiteral("DeleteItem 5")});
}

TEST_F(StripFixture, DragOffOntoAnotherButtonCancelsAndStaysWithThePressedOne)
{
    QTest::mousePress(strip.get(), Qt::LeftButton, {}, glyphCentre(4));
    // The press may log entries of its own; they are cleared so that the check for ShowItem 6 sees
    // the drag alone.
    host.log.clear();
    sendMouseMove(strip.get(), glyphCentre(6), Qt::LeftButton); // over memory 4's neighbour
    EXPECT_TRUE(strip->Image1(4)->isVisible()) << "raised again from the moment the pointer left";
    // Leaving the button ends the press for good. Coming back with the mouse button still down
    // does not start it again, so the release runs no action.
    EXPECT_FALSE(strip->ToolPressActive());
    sendMouseMove(strip.get(), glyphCentre(4), Qt::LeftButton); // back: no new press
    QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, glyphCentre(4));
    EXPECT_EQ(host.actions(), QStringList());
    EXPECT_FALSE(host.log.contains(QStringLiteral("ShowItem 6"))) << "the held button keeps the pointer";
}

TEST_F(StripFixture, RightPressWhileLeftHeldCopiesOnce)
{
    QTest::mousePress(strip.get(), Qt::LeftButton, {}, faceCentre(4));
    // The second press adds its overlay, and both are visible together. The first release runs the
    // copy and uses up the press, so the right release that follows pastes nothing.
    QTest::mousePress(strip.get(), Qt::RightButton, {}, faceCentre(4));
    EXPECT_TRUE(strip->Image4(0)->isVisible());
    EXPECT_TRUE(strip->Image4(1)->isVisible());
    QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, faceCentre(4));
    QTest::mouseRelease(strip.get(), Qt::RightButton, {}, faceCentre(4));
    EXPECT_EQ(host.actions(), QStringList{QStringLiteral("CopyToClipboard 4")});
}

// What the strip's widgets show of one button and of the overlays.
struct OnScreen {
    bool raised = false;
    bool pressed = false;
    bool glyph = false;
    QPoint glyphOffset;
    std::array<bool, 3> overlays{};
    // The defaulted comparison takes in each field, so one stray overlay or a shifted glyph makes
    // two looks differ.
    bool operator==(const OnScreen&) const = default;
};
// Lets gtest print a look in words when a comparison fails, instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const OnScreen& s)
{
    return os << "{raised " << s.raised << " pressed " << s.pressed << " glyph " << s.glyph << " at +"
              << s.glyphOffset.x() << ",+" << s.glyphOffset.y() << " overlays " << s.overlays[0] << s.overlays[1]
              << s.overlays[2] << "}";
}

// Counts the strip's paints that take in one rectangle.
class PaintCounter : public QObject {
public:
    // The rectangle is fixed at construction. A paint counts as soon as it overlaps it, even if it
    // covers just part of the glyph.
    explicit PaintCounter(QRect r) : rect(r) {}
    const QRect rect;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && static_cast<QPaintEvent*>(e)->rect().intersects(rect))
            ++paints;
        // False passes the event on, so counting does not stop the strip from painting.
        return false;
    }
};

TEST_F(StripFixture, ReleaseHasTheButtonRaisedAndPaintedBeforeItsActionRuns)
{
    // A window that is not yet exposed gets no paint events, and the counts below would mean
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
    // Reads the look from the widgets themselves at the moment of the call, so it can be used
    // inside the action as well as after it.
    auto onScreen = [&](int i) {
        OnScreen s{strip->Image1(i)->isVisible(), strip->Image2(i)->isVisible(), strip->Image3(i)->isVisible(),
                   strip->Image3(i)->pos() - strip->Image1(i)->pos()};
        for (int k = 0; k < 3; ++k)
            s.overlays[k] = strip->Image4(k)->isVisible();
        return s;
    };
    const OnScreen raised{true, false, true, QPoint(2, 2), {}};
    const struct {
        const char* what;
        int item;
        Qt::MouseButton button;
    } cases[] = {
        {"BAR opens its dialog", 16, Qt::LeftButton},
        {"a paste that may report a bad picture", 5, Qt::RightButton},
        {"copy", 4, Qt::LeftButton},
        {"delete", 6, Qt::MiddleButton},
        {"clearing the clipboard from a format button", 1, Qt::RightButton}, // last: it changes the format
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint at = glyphCentre(c.item);
        QTest::mousePress(strip.get(), c.button, {}, at);
        // Shows that the press did change the look. Without this, finding the raised look during
        // the action would prove nothing.
        ASSERT_NE(onScreen(c.item), raised) << "pressed";
        PaintCounter glyphPaints(strip->Image3(c.item)->geometry());
        // Installed after the press, so the count holds the release's paints alone. Qt drops the
        // filter when the counter is destroyed at the end of the pass.
        strip->installEventFilter(&glyphPaints);
        std::optional<OnScreen> during;
        int paintsBefore = 0;
        // Runs inside the action and keeps the look and the paint count of that moment. Values
        // read after mouseRelease returns could include work done once the action was over.
        host.onAction = [&] {
            during = onScreen(c.item);
            paintsBefore = glyphPaints.paints;
        };
        QTest::mouseRelease(strip.get(), c.button, {}, at);
        // The hook refers to locals of this pass and must not outlive them.
        host.onAction = nullptr;
        ASSERT_TRUE(during.has_value()) << "the action ran";
        EXPECT_EQ(*during, onScreen(c.item)) << "the release's look was in place when the action began";
        // A format button may stay down because its format has become current, so for items 0 to 2
        // the look is compared with the final one only.
        if (c.item > 2) {
            EXPECT_EQ(*during, raised);
        }
        // The paint has to happen within the release itself. One merely queued would come after
        // the action, and a dialog opened there would stand beside a button that still looks
        // pressed.
        EXPECT_GT(paintsBefore, 0) << "and was painted before it";
    }
}

// Through the window, so Qt's own delivery (and its implicit grab) is what is tested.
TEST(StripInWindow, MovesAndReleaseOffTheStripStillReachThePressedButton)
{
    AppState state;
    state.toolbarOrder = orderFrom(QStringLiteral("0,1,2,98,3,4,5,99"));
    RecordingToolbarHost host(state);
    // Declared after the state and the host, so it is destroyed first and takes the strip with it
    // while both still exist.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* strip = new ToolbarStrip(state, host);
    strip->setFixedHeight(33);
    auto* below = new QWidget;
    // This widget would accept moves even without a button held, so it is a real rival for the
    // events aimed at it.
    below->setMouseTracking(true);
    below->setMinimumHeight(100);
    layout->addWidget(strip);
    layout->addWidget(below);
    host.showCurrentFormat = [strip](int f) { strip->showCurrentFormat(f); };
    host.hideNameLabel = [strip] { strip->hideNameLabel(); };
    window.resize(300, 133);
    strip->LayoutToolbar();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Events go to the window and not to a widget, which leaves Qt to choose the receiver.
    QWindow* w = window.windowHandle();
    const QPoint on = strip->mapTo(&window, strip->Image3(5)->geometry().center());
    // The strip takes the top 33 rows and the other widget the rest, so row 80 is well inside the
    // latter.
    const QPoint off(on.x(), 80); // over the other widget

    // Pressed, taken off the strip and released there: cancelled, look restored.
    QTest::mousePress(w, Qt::LeftButton, {}, on);
    ASSERT_TRUE(strip->ToolPressActive());
    QTest::mouseMove(w, off);
    // The press is cancelled by the move itself, before the release arrives.
    EXPECT_FALSE(strip->ToolPressActive());
    EXPECT_TRUE(strip->Image1(5)->isVisible());
    QTest::mouseRelease(w, Qt::LeftButton, {}, off);
    EXPECT_EQ(host.actions(), QStringList());

    // Pressed and released over it: the copy runs.
    QTest::mousePress(w, Qt::LeftButton, {}, on);
    QTest::mouseRelease(w, Qt::LeftButton, {}, on);
    // The list covers both rounds, so a copy from the cancelled press would show up here as a
    // second entry.
    EXPECT_EQ(host.actions(), QStringList{QStringLiteral("CopyToClipboard 5")});
}

TEST_F(StripFixture, HoverShowsTheNameBesideTheButton)
{
    sendMouseMove(strip.get(), glyphCentre(3));
    QLabel* label = strip->Label2();
    ASSERT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("No.1"));
    // The label starts 30 twips after the button's right edge: 1275 + 375 + 30 = 1680 twips, pixel
    // 112.
    EXPECT_EQ(label->x(), Twips::toPixels(1275 + 375 + 30));
    EXPECT_EQ(label->y(), strip->height() - label->height() - 2);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->font().family(), QStringLiteral(u"ＭＳ ゴシック"));
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(0, 255, 255));
    EXPECT_EQ(host.hintText, state.ToolHints[3]);
    EXPECT_EQ(host.log.last(), QStringLiteral("ShowItem 3"));
    // The label has to be at least as wide as its text, or the name would be cut.
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
}

TEST_F(StripFixture, NameGoesLeftWhereTheStripEnds)
{
    // Button 11 starts at 120 + 11 * 375 + 30 = 4275 twips. Only 120 twips, 8 pixels, remain to
    // its right, too few for the name.
    strip->resize(Twips::toPixels(4275 + 375 + 120), 33); // the last memory button at the right end
    sendMouseMove(strip.get(), glyphCentre(11));
    QLabel* label = strip->Label2();
    ASSERT_TRUE(label->isVisible());
    EXPECT_LT(label->geometry().right(), strip->Image1(11)->x());
}

TEST_F(StripFixture, BotanVisShowsNoName)
{
    // The option takes away the label alone; the hint text still follows the pointer.
    state.options.BotanVis = 1;
    sendMouseMove(strip.get(), glyphCentre(14));
    EXPECT_FALSE(strip->Label2()->isVisible());
    EXPECT_EQ(host.hintText, state.ToolHints[14]);
}

TEST_F(StripFixture, BackgroundAndNameLabelClearTheHint)
{
    sendMouseMove(strip.get(), glyphCentre(3));
    ASSERT_TRUE(strip->Label2()->isVisible());
    host.log.clear();
    // The label counts as background: moving onto it hides it and clears the hint, and no new
    // button is reported.
    sendMouseMove(strip.get(), strip->Label2()->geometry().center());
    EXPECT_EQ(host.log, QStringList{QStringLiteral("ClearHint")});
    EXPECT_FALSE(strip->Label2()->isVisible());
    EXPECT_TRUE(host.hintText.isEmpty());

    sendMouseMove(strip.get(), glyphCentre(3));
    host.log.clear();
    // The last button ends at pixel 537, so 650 is free background.
    sendMouseMove(strip.get(), QPoint(650, 15)); // beyond the last button
    EXPECT_EQ(host.log, QStringList{QStringLiteral("ClearHint")});
    EXPECT_FALSE(strip->Label2()->isVisible());
}

TEST_F(StripFixture, InertUntilStartupEnds)
{
    // With the host's menus off, a press does not even change the button's look, and the current
    // format stays 0.
    host.menus = false;
    for (const Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        QTest::mousePress(strip.get(), b, {}, glyphCentre(4));
        EXPECT_TRUE(strip->Image1(4)->isVisible());
        QTest::mouseRelease(strip.get(), b, {}, glyphCentre(4));
        QTest::mouseClick(strip.get(), b, {}, glyphCentre(1));
    }
    sendMouseMove(strip.get(), glyphCentre(4));
    // The whole run of presses, clicks and the final move leaves this one entry: no action and no
    // ShowItem.
    EXPECT_EQ(host.log, QStringList{QStringLiteral("ClearHint")});
    EXPECT_FALSE(strip->Label2()->isVisible());
    EXPECT_EQ(state.TodayForm, 0);
}

TEST_F(StripFixture, FormatButtonsFollowTheCurrentFormat)
{
    QTest::mouseClick(strip.get(), Qt::LeftButton, {}, glyphCentre(2));
    EXPECT_EQ(state.TodayForm, 2);
    EXPECT_TRUE(strip->Image2(2)->isVisible());
    EXPECT_FALSE(strip->Image1(2)->isVisible());
    // The glyph moves with the format: 3 pixels in on the button that is now current, back to 2 on
    // the one that was.
    EXPECT_EQ(strip->Image3(2)->pos(), strip->Image1(2)->pos() + QPoint(3, 3));
    EXPECT_TRUE(strip->Image1(0)->isVisible());
    EXPECT_EQ(strip->Image3(0)->pos(), strip->Image1(0)->pos() + QPoint(2, 2));

    // Right press on the bitmap button with a bitmap there: the bin until release, then clear.
    QTest::mousePress(strip.get(), Qt::RightButton, {}, faceCorner(1));
    EXPECT_TRUE(strip->Image4(2)->isVisible());
    EXPECT_FALSE(strip->Image3(1)->isVisible());
    QTest::mouseRelease(strip.get(), Qt::RightButton, {}, faceCorner(1));
    EXPECT_FALSE(strip->Image4(2)->isVisible());
    EXPECT_TRUE(strip->Image3(1)->isVisible());
    // Format 2 comes from the left click; the right click adds format 1 and the deletion. The
    // extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(host.actions(), (QStringList{QStringLiteral("setTodayForm 2"), QStringLiteral("setTodayForm 1"),
                                           QStringLiteral("DeleteItem 1")}));
}

TEST_F(StripFixture, RelayoutParksRemovedButtonsBelowTheStrip)
{
    state.toolbarOrder = orderFrom(QStringLiteral("12,99"));
    strip->LayoutToolbar();
    // The one button left takes the first place, whatever its number.
    EXPECT_EQ(strip->Image1(12)->geometry(), QRect(8, 3, 25, 25));
    EXPECT_GE(strip->Image1(3)->y(), strip->height()) << "clipped away by the strip";
    EXPECT_GE(strip->Image3(3)->y(), strip->height());
    // The point follows the parked image, which now lies outside the strip, so no child is found
    // there.
    EXPECT_EQ(strip->childAt(faceCentre(3)), nullptr);
    // Button 3 used to cover pixels 85 to 109. The click finds nothing there now.
    QTest::mouseClick(strip.get(), Qt::LeftButton, {}, QPoint(100, 15)); // where memory 1 was
    EXPECT_EQ(host.actions(), QStringList());
}
} // namespace
