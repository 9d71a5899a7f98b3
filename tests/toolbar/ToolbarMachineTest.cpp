// Press, move and release on the toolbar's buttons, as pure logic.
#include "RecordingToolbarHost.h"
#include "ToolTables.h"
#include "toolbar/ToolbarMachine.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
// Positions are relative to the face's own top left corner, and a face is 375 wide and high. So
// kOff lies beyond the left edge and kBelow 15 under the bottom one.
const QPointF kInside(150, 150);
const QPointF kEdge(375, 0); // the face's edges count as inside
const QPointF kOff(-15, 150);
const QPointF kBelow(150, 390);

// For a press or release, button is the one that changed; for a move it is the one being held.
struct Ev {
    enum Kind { Press, Move, Release } kind;
    int item;
    ToolMouse button;
    QPointF pos;
};
Ev press(int i, ToolMouse b, QPointF p = kInside) { return {Ev::Press, i, b, p}; }
Ev move(int i, QPointF p, ToolMouse held = ToolMouse::None) { return {Ev::Move, i, held, p}; }
Ev release(int i, ToolMouse b, QPointF p = kInside) { return {Ev::Release, i, b, p}; }
std::vector<Ev> click(int i, ToolMouse b) { return {press(i, b), release(i, b)}; }

// All 21 buttons are on the strip, and the log starts empty after the layout. The callbacks close
// the loop between host and machine, so a test sees both the calls made and the look that results.
struct MachineFixture {
    AppState state;
    RecordingToolbarHost host{state};
    ToolbarMachine machine{state, host};
    MachineFixture()
    {
        host.showCurrentFormat = [this](int f) { machine.showCurrentFormat(f); };
        host.hideNameLabel = [this] { machine.hideNameLabel(); };
        // A fixed 90 twips a character replaces real font metrics, so a name of four characters is
        // 360 wide whatever fonts are installed.
        machine.measureNameLabel = [](const QString& t) { return 90.0 * t.size(); };
        machine.stripInnerWidth = [] { return 9000.0; };
        // Records how the button looks when the machine asks for an immediate repaint. As this
        // goes into the same log as the host calls, the tests can require the repaint to come
        // before the action, which matters because an action may open a dialog.
        machine.showNow = [this](int i) { host.log << lookOf(i); };
        state.toolbarOrder = orderFrom(QStringLiteral("0,1,2,98,3,4,5,6,7,8,9,10,11,98,12,13,14,15,16,17,18,19,20,99"));
        machine.LayoutToolbar(state.toolbarOrder);
        host.log.clear();
    }
    // Plays the events in order without resetting anything between them, so a press stays in force
    // until a later event ends it.
    void run(const std::vector<Ev>& events)
    {
        for (const Ev& e : events) {
            switch (e.kind) {
            case Ev::Press: machine.press(e.item, e.button, e.pos); break;
            case Ev::Move: machine.move(e.item, e.button, e.pos); break;
            case Ev::Release: machine.release(e.item, e.button, e.pos); break;
            }
        }
    }
    const ButtonLook& b(int i) const { return machine.look().buttons[i]; }
    // What button i shows: raised (glyph at +30), sunken (glyph at +45, as a pressed command
    // or the current format) or held (its glyph covered by an action overlay).
    QString lookOf(int i) const
    {
        const ButtonLook& l = b(i);
        // The overlays are shared by the whole strip, so any visible one counts, whichever button
        // it lies on.
        bool overlay = false;
        for (const OverlayLook& o : machine.look().overlays)
            overlay = overlay || o.visible;
        const int offset = l.glyphLeft - l.faceLeft;
        // This is also the answer for a look that is neither cleanly raised nor cleanly sunken,
        // such as both faces showing or a glyph shifted in one direction only. A half restored
        // button therefore fails the comparison.
        QString what = QStringLiteral("held");
        if (!overlay && l.glyphVisible && l.glyphTop - l.faceTop == offset) {
            if (l.raisedVisible && !l.pressedVisible && offset == 30)
                what = QStringLiteral("raised");
            else if (!l.raisedVisible && l.pressedVisible && offset == 45)
                what = QStringLiteral("sunken");
        }
        return QStringLiteral("look %1 %2").arg(what).arg(i);
    }
    const OverlayLook& overlay(int k) const { return machine.look().overlays[k]; }
};

// The defaults describe a machine ready for anything: text current, no empty memory, all formats
// on the clipboard and the menus on. A case spells out only what departs from that.
struct ActionCase {
    const char* name;
    std::vector<Ev> events;
    QStringList expected; // the host calls that act, and the look put on screen before each, in order
    int todayForm = 0;
    QList<int> emptyMemories = {};
    QList<int> clipboard = {1, 2, 3};
    bool menus = true;
};

class ToolbarActionTest : public ::testing::TestWithParam<ActionCase> {};

TEST_P(ToolbarActionTest, RunsTheActionOfTheReleasedButtonOnlyAfterAnAcceptedPress)
{
    const ActionCase& c = GetParam();
    MachineFixture f;
    // The conditions are set after the layout, so only the events that follow can be affected by
    // them.
    f.state.TodayForm = int16_t(c.todayForm);
    f.host.emptyMemories = QSet<int>(c.emptyMemories.begin(), c.emptyMemories.end());
    f.host.clipboardFormats = QSet<int>(c.clipboard.begin(), c.clipboard.end());
    f.host.menus = c.menus;
    f.run(c.events);
    // The look entries stay in this list, because actions() filters out hint, item and format
    // display calls only.
    EXPECT_EQ(f.host.actions(), c.expected);
    // Whatever the sequence was, no press may be left over for the next one.
    EXPECT_FALSE(f.machine.ToolPressActive());
}

QStringList L(std::initializer_list<const char*> l)
{
    QStringList r;
    for (const char* s : l)
        r << QString::fromLatin1(s);
    return r;
}

// Joins several event lists into one, in the order given, by appending each in turn.
template <class... V>
std::vector<Ev> seq(V... parts)
{
    std::vector<Ev> out;
    (out.insert(out.end(), parts.begin(), parts.end()), ...);
    return out;
}

// A press only arms the item; the button released chooses the action and ends the press. With left
// and right both down on memory 4, releasing right pastes, and the later left release finds
// nothing armed. On command 12 the right release ends the press without running anything. Pasting
// needs the clipboard format one above TodayForm: with 1 current and only format 1 there it is
// refused, with 2 current and format 3 there it runs. A format button selects on the press and
// clears on the release, so releasing outside still selects.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolbarActionTest,
    ::testing::Values(
        ActionCase{"left_on_memory_copies", click(3, ToolMouse::Left), L({"look raised 3", "CopyToClipboard 3"})},
        ActionCase{"right_on_memory_pastes", click(5, ToolMouse::Right), L({"look raised 5", "PasteToMemory 5"})},
        ActionCase{"middle_on_memory_deletes", click(4, ToolMouse::Middle), L({"look raised 4", "DeleteItem 4"})},
        ActionCase{"release_on_the_edge_counts", {press(4, ToolMouse::Left), release(4, ToolMouse::Left, kEdge)},
                   L({"look raised 4", "CopyToClipboard 4"})},
        ActionCase{"left_on_empty_memory_does_nothing", click(6, ToolMouse::Left), {}, 0, {6}},
        ActionCase{"middle_on_empty_memory_does_nothing", click(6, ToolMouse::Middle), {}, 0, {6}},
        ActionCase{"right_on_empty_memory_still_pastes", click(6, ToolMouse::Right),
                   L({"look raised 6", "PasteToMemory 6"}), 0, {6}},
        // The paste test asks for the current format: bitmap current, only text on the clipboard.
        ActionCase{"right_without_clipboard_data_in_current_format", click(5, ToolMouse::Right), {}, 1, {}, {1}},
        ActionCase{"right_with_data_in_current_format", click(5, ToolMouse::Right),
                   L({"look raised 5", "PasteToMemory 5"}), 2, {}, {3}},
        ActionCase{"left_on_command_runs_it", click(15, ToolMouse::Left), L({"look raised 15", "runCommand 15"})},
        ActionCase{"right_on_command_does_nothing", click(16, ToolMouse::Right), {}},
        ActionCase{"middle_on_command_does_nothing", click(12, ToolMouse::Middle), {}},
        ActionCase{"left_on_format_selects_it", click(1, ToolMouse::Left), L({"setTodayForm 1"})},
        ActionCase{"right_on_format_selects_and_clears", click(1, ToolMouse::Right),
                   L({"setTodayForm 1", "look sunken 1", "DeleteItem 1"})},
        ActionCase{"right_on_format_without_its_data_only_selects", click(1, ToolMouse::Right), L({"setTodayForm 1"}), 0,
                   {}, {1, 3}},
        ActionCase{"right_on_format_released_outside_only_selects",
                   {press(2, ToolMouse::Right), release(2, ToolMouse::Right, kOff)}, L({"setTodayForm 2"})},
        ActionCase{"middle_on_format_does_nothing", click(0, ToolMouse::Middle), {}},
        ActionCase{"release_outside_cancels", {press(3, ToolMouse::Left), release(3, ToolMouse::Left, kBelow)}, {}},
        ActionCase{"move_off_and_back_cancels",
                   {press(4, ToolMouse::Left), move(4, kOff, ToolMouse::Left), move(4, kInside, ToolMouse::Left),
                    release(4, ToolMouse::Left)},
                   {}},
        ActionCase{"moves_inside_keep_the_press",
                   {press(13, ToolMouse::Left), move(13, kInside, ToolMouse::Left), move(13, kEdge, ToolMouse::Left),
                    release(13, ToolMouse::Left)},
                   L({"look raised 13", "runCommand 13"})},
        ActionCase{"right_press_during_left_then_left_release_copies_once",
                   {press(4, ToolMouse::Left), press(4, ToolMouse::Right), release(4, ToolMouse::Left),
                    release(4, ToolMouse::Right)},
                   L({"look raised 4", "CopyToClipboard 4"})},
        ActionCase{"the_button_that_goes_up_first_decides",
                   {press(4, ToolMouse::Left), press(4, ToolMouse::Right), release(4, ToolMouse::Right),
                    release(4, ToolMouse::Left)},
                   L({"look raised 4", "PasteToMemory 4"})},
        ActionCase{"right_release_ends_a_left_press_on_a_command",
                   {press(12, ToolMouse::Left), press(12, ToolMouse::Right), release(12, ToolMouse::Right),
                    release(12, ToolMouse::Left)},
                   {}},
        ActionCase{"a_release_without_a_press_does_nothing", {release(3, ToolMouse::Left)}, {}},
        ActionCase{"inert_during_startup",
                   seq(click(3, ToolMouse::Left), click(0, ToolMouse::Right), click(12, ToolMouse::Left)), {}, 0, {},
                   {1, 2, 3}, false},
        ActionCase{"an_item_outside_0_to_20_does_nothing", seq(click(21, ToolMouse::Left), click(-1, ToolMouse::Left)),
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The overlay tells what a release would do: 0 copies, 1 pastes, 2 deletes. It takes the place of
// the button's own glyph, so the two are never visible together.
TEST(ToolbarPress, AcceptedMemoryPressShowsPressedFaceAndOverlay)
{
    struct Case {
        ToolMouse button;
        int overlay;
    };
    for (const Case c : {Case{ToolMouse::Left, 0}, Case{ToolMouse::Right, 1}, Case{ToolMouse::Middle, 2}}) {
        SCOPED_TRACE(c.overlay);
        MachineFixture f;
        // Format 1 matches the text format that is current, without which the right press would be
        // refused.
        f.host.clipboardFormats = {1};
        f.machine.press(5, c.button, kInside);
        EXPECT_TRUE(f.machine.ToolPressActive());
        EXPECT_FALSE(f.b(5).raisedVisible);
        EXPECT_TRUE(f.b(5).pressedVisible);
        EXPECT_FALSE(f.b(5).glyphVisible);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(f.overlay(k).visible, k == c.overlay);
        // The overlay is placed at the pressed offset, 45 in from the face of button 5 at 2025.
        EXPECT_EQ(f.overlay(c.overlay).left, 2025 + 45);
        EXPECT_EQ(f.overlay(c.overlay).top, 45 + 45);

        // The release has to undo every part of the pressed look, including the glyph's raised
        // offset.
        f.machine.release(5, c.button, kInside);
        EXPECT_TRUE(f.b(5).raisedVisible);
        EXPECT_FALSE(f.b(5).pressedVisible);
        EXPECT_TRUE(f.b(5).glyphVisible);
        EXPECT_EQ(f.b(5).glyphLeft, 2025 + 30);
        EXPECT_EQ(f.b(5).glyphTop, 75);
        for (int k = 0; k < 3; ++k)
            EXPECT_FALSE(f.overlay(k).visible);
    }
}

// A command has one action, so its own glyph stays visible and sinks from 75 to 90 instead of
// giving way to an overlay.
TEST(ToolbarPress, CommandPressSinksTheGlyph)
{
    MachineFixture f;
    const int face = f.b(14).faceLeft;
    f.machine.press(14, ToolMouse::Left, kInside);
    EXPECT_TRUE(f.b(14).pressedVisible);
    EXPECT_TRUE(f.b(14).glyphVisible);
    EXPECT_EQ(f.b(14).glyphLeft, face + 45);
    EXPECT_EQ(f.b(14).glyphTop, 90);
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(f.overlay(k).visible);
}

// Each press is refused for a reason of its own: memory 7 is empty for left and middle, the
// clipboard has nothing for right, a command takes only left, and a format button ignores middle.
TEST(ToolbarPress, RefusedPressChangesNothing)
{
    MachineFixture f;
    f.host.emptyMemories = {7};
    f.host.clipboardFormats = {};
    // A copy, so that it keeps the earlier look while the machine changes its own.
    const ToolbarLook before = f.machine.look();
    f.run({press(7, ToolMouse::Left), press(7, ToolMouse::Middle), press(7, ToolMouse::Right),
           press(12, ToolMouse::Right), press(0, ToolMouse::Middle)});
    EXPECT_FALSE(f.machine.ToolPressActive());
    for (int i = 0; i < kItemCount; ++i)
        EXPECT_EQ(f.machine.look().buttons[i], before.buttons[i]) << i;
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(f.overlay(k), before.overlays[k]);
}

// The right press selects the format at once and shows the bin; clearing waits for the release.
TEST(ToolbarPress, FormatRightPressShowsTheBinUntilRelease)
{
    MachineFixture f;
    // Clipboard format 2 belongs to format button 1, so the bin appears.
    f.host.clipboardFormats = {2};
    f.machine.press(1, ToolMouse::Right, kInside);
    EXPECT_EQ(f.state.TodayForm, 1);
    EXPECT_FALSE(f.machine.ToolPressActive()) << "format buttons have no press state";
    EXPECT_TRUE(f.overlay(2).visible);
    EXPECT_EQ(f.overlay(2).left, 495 + 45);
    EXPECT_FALSE(f.b(1).glyphVisible);
    EXPECT_TRUE(f.b(1).pressedVisible);
    // Selecting format 1 has to raise button 0, which was current until now.
    EXPECT_TRUE(f.b(0).raisedVisible);

    f.machine.move(1, ToolMouse::Right, kOff); // moving off ends it without clearing
    EXPECT_FALSE(f.overlay(2).visible);
    EXPECT_TRUE(f.b(1).glyphVisible);
    // The glyph returns at the pressed offset, not the raised one, because format 1 stays current.
    EXPECT_EQ(f.b(1).glyphLeft, 495 + 45);
    EXPECT_TRUE(f.b(1).pressedVisible);
    // The bin is already gone, so this release must not add a DeleteItem even though it is inside
    // the face.
    f.machine.release(1, ToolMouse::Right, kInside);
    EXPECT_EQ(f.host.actions(), QStringList{QStringLiteral("setTodayForm 1")});
}

TEST(ToolbarMove, MoveOffRestoresAtOnceAndClearsTheHint)
{
    MachineFixture f;
    f.machine.press(4, ToolMouse::Left, kInside);
    // Cleared after the press so that the comparison below covers the move alone.
    f.host.log.clear();
    // The look is restored by the move itself, without waiting for the release, and ClearHint is
    // the only host call.
    f.machine.move(4, ToolMouse::Left, kBelow);
    EXPECT_FALSE(f.machine.ToolPressActive());
    EXPECT_TRUE(f.b(4).raisedVisible);
    EXPECT_FALSE(f.overlay(0).visible);
    EXPECT_EQ(f.host.log, QStringList{QStringLiteral("ClearHint")});

    f.machine.move(4, ToolMouse::Left, kInside); // back on: hover, no new press
    EXPECT_FALSE(f.machine.ToolPressActive());
    EXPECT_TRUE(f.b(4).raisedVisible);
    EXPECT_EQ(f.host.log.last(), QStringLiteral("ShowItem 4"));
}

// Coming onto a button sets the hint before showing the item, and neither is repeated while the
// pointer stays on it. Going straight to another button must show the new one without a move off
// in between.
TEST(ToolbarMove, HoverShowsNameHintAndItemOnce)
{
    MachineFixture f;
    f.machine.move(3, ToolMouse::None, kInside);
    EXPECT_EQ(f.host.log, L({"setHint", "ShowItem 3"}));
    EXPECT_EQ(f.host.hintText, f.state.ToolHints[3]);
    const NameLabelLook& label = f.machine.look().nameLabel;
    EXPECT_TRUE(label.visible);
    EXPECT_EQ(label.text, QStringLiteral("No.1"));
    // Button 3 has its face at 1275; its width of 375 and the gap of 30 put the label at 1680.
    EXPECT_DOUBLE_EQ(label.left, 1275 + 375 + 30);

    f.machine.move(3, ToolMouse::None, kEdge); // still the same button: nothing repeated
    // The edge still belongs to the face, so this move adds nothing to the two entries.
    EXPECT_EQ(f.host.log.size(), 2);

    f.machine.move(20, ToolMouse::None, kInside);
    EXPECT_EQ(f.host.log.last(), QStringLiteral("ShowItem 20"));
    EXPECT_EQ(f.machine.look().nameLabel.text, f.state.ToolNames[20]);
}

// To the right the label would start at 4275 + 375 + 30 = 4680 and end at 5040, beyond the width
// of 4800, so it goes to 3885 on the left.
TEST(ToolbarMove, NameLabelGoesLeftNearTheRightEnd)
{
    MachineFixture f;
    f.machine.stripInnerWidth = [] { return 4800.0; };
    f.machine.move(11, ToolMouse::None, kInside); // face at 4275, "No.9" 360 wide
    EXPECT_DOUBLE_EQ(f.machine.look().nameLabel.left, 4275 - 360 - 30);
}

TEST(ToolbarMove, BotanVisHidesTheNameButKeepsTheHint)
{
    MachineFixture f;
    f.machine.move(3, ToolMouse::None, kInside);
    ASSERT_TRUE(f.machine.look().nameLabel.visible);
    // Changed while a name is showing, so the next move has to hide the old label as well as not
    // show a new one.
    f.state.options.BotanVis = 1;
    f.machine.move(5, ToolMouse::None, kInside);
    EXPECT_FALSE(f.machine.look().nameLabel.visible);
    EXPECT_EQ(f.host.hintText, f.state.ToolHints[5]);
    EXPECT_EQ(f.host.log.last(), QStringLiteral("ShowItem 5"));
}

// With the menus off both moves, on the face and off it, log the same single call; no item is
// shown and no name appears.
TEST(ToolbarMove, DuringStartupAMoveOnlyClearsTheHint)
{
    MachineFixture f;
    f.host.menus = false;
    f.machine.move(3, ToolMouse::None, kInside);
    f.machine.move(3, ToolMouse::None, kOff);
    EXPECT_EQ(f.host.log, L({"ClearHint", "ClearHint"}));
    EXPECT_FALSE(f.machine.look().nameLabel.visible);
}
} // namespace
