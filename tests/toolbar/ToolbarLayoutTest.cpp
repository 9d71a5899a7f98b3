// Placement of the buttons from an order, the format buttons' look, the name label's side.
#include "RecordingToolbarHost.h"
#include "ToolTables.h"
#include "toolbar/ToolbarMachine.h"

#include <gtest/gtest.h>
#include <map>

namespace {
// Nothing is laid out on construction; each test sets its state first and then calls
// LayoutToolbar. The callback lets ApplyCurrentFormat reach the machine, as that call is what
// moves the format glyphs.
struct LayoutFixture {
    AppState state;
    RecordingToolbarHost host{state};
    ToolbarMachine machine{state, host};
    LayoutFixture()
    {
        host.showCurrentFormat = [this](int f) { machine.showCurrentFormat(f); };
    }
    const ButtonLook& b(int i) const { return machine.look().buttons[i]; }
};

struct LayoutCase {
    const char* name;
    QString order;
    std::map<int, int> placed; // item -> face left; every other button is parked
};

class LayoutToolbarTest : public ::testing::TestWithParam<LayoutCase> {};

// A parked button is recognised by its top alone, since its left is not reset. A placed one has
// its face at 45 and its glyph 30 further in, so at 75.
TEST_P(LayoutToolbarTest, PlacesListedButtonsAndParksTheRest)
{
    const LayoutCase& c = GetParam();
    LayoutFixture f;
    f.state.TodayForm = 5; // no format button pressed, so every glyph is at the raised offset
    f.machine.LayoutToolbar(orderFrom(c.order));
    for (int i = 0; i < kItemCount; ++i) {
        SCOPED_TRACE(i);
        const ButtonLook& b = f.b(i);
        const auto it = c.placed.find(i);
        if (it == c.placed.end()) {
            EXPECT_EQ(b.faceTop, kParkedTop);
            continue;
        }
        EXPECT_EQ(b.faceLeft, it->second);
        EXPECT_EQ(b.faceTop, 45);
        EXPECT_EQ(b.glyphLeft, it->second + 30);
        EXPECT_EQ(b.glyphTop, 75);
        EXPECT_TRUE(b.raisedVisible);
    }
    // A layout must apply the current format exactly once and make no other host call.
    EXPECT_EQ(f.host.log, QStringList{QStringLiteral("ApplyCurrentFormat")});
}

QString repeated(const QString& piece, int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << piece;
    return l.join(u',');
}

// Places start at 120; a button advances them by 375 and a separator by 30. In the default order
// buttons 0 to 2 stand at 120, 495 and 870, the next place is 1245, and the separator moves button
// 3 to 1275. Numbers that name nothing advance by 0, so 4 still lands on 495, while a repeated
// button takes its width both times.
INSTANTIATE_TEST_SUITE_P(
    Orders, LayoutToolbarTest,
    ::testing::Values(
        LayoutCase{"empty", QStringLiteral("99"), {}},
        LayoutCase{"default", QStringLiteral("0,1,2,98,3,4,5,6,7,8,9,10,11,99"),
                   {{0, 120}, {1, 495}, {2, 870}, {3, 1275}, {4, 1650}, {5, 2025}, {6, 2400}, {7, 2775},
                    {8, 3150}, {9, 3525}, {10, 3900}, {11, 4275}}},
        LayoutCase{"two separators give 60", QStringLiteral("3,98,98,4,99"), {{3, 120}, {4, 555}}},
        LayoutCase{"leading separator", QStringLiteral("98,3,99"), {{3, 150}}},
        LayoutCase{"listed twice ends at its last place, leaving a gap", QStringLiteral("3,4,3,99"),
                   {{4, 495}, {3, 870}}},
        LayoutCase{"numbers that name nothing are skipped", QStringLiteral("3,50,-1,97,21,100,4,99"),
                   {{3, 120}, {4, 495}}},
        LayoutCase{"nothing after the end counts", QStringLiteral("3,99,4,5"), {{3, 120}}},
        // 61 entries and no end: the walk stops after the last one.
        LayoutCase{"61 entries without an end", repeated(QStringLiteral("98"), 60) + QStringLiteral(",12"),
                   {{12, 120 + 60 * 30}}},
        LayoutCase{"command buttons", QStringLiteral("12,13,98,20,99"), {{12, 120}, {13, 495}, {20, 900}}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so spaces and
        // commas are replaced. The cast is needed because isalnum is undefined for negative char
        // values.
        std::string s = info.param.name;
        for (char& ch : s)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return s;
    });

TEST(LayoutToolbar, ParkedButtonKeepsItsLeftAndRaisedFacesComeBack)
{
    LayoutFixture f;
    f.machine.LayoutToolbar(orderFrom(QStringLiteral("0,1,2,98,3,4,5,99")));
    // Text is the current format here, so clipboard format 1 is what lets the right press through.
    f.host.clipboardFormats = {1};
    f.machine.press(5, ToolMouse::Right, {100, 100}); // raised face of 5 hidden
    ASSERT_FALSE(f.b(5).raisedVisible);
    f.machine.LayoutToolbar(orderFrom(QStringLiteral("99")));
    // Button 5 keeps the left it had in the earlier order: 1275 for button 3, plus two widths of
    // 375.
    EXPECT_EQ(f.b(5).faceLeft, 2025);
    EXPECT_EQ(f.b(5).faceTop, kParkedTop);
    EXPECT_EQ(f.b(5).glyphTop, kParkedTop);
    EXPECT_TRUE(f.b(5).raisedVisible);
    EXPECT_TRUE(f.b(5).pressedVisible) << "the layout leaves pressed faces as they were";
}

// Values such as 5 and -1 match none of the three format buttons, so all three must stay raised.
struct FormatCase {
    int todayForm;
    int pressed; // -1 none
};
class ShowCurrentFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ShowCurrentFormatTest, PressesOnlyTheCurrentFormatsButton)
{
    LayoutFixture f;
    f.state.TodayForm = int16_t(GetParam().todayForm);
    f.machine.LayoutToolbar(orderFrom(QStringLiteral("0,1,2,98,3,99")));
    for (int i = 0; i <= 2; ++i) {
        SCOPED_TRACE(i);
        const bool pressed = i == GetParam().pressed;
        const ButtonLook& b = f.b(i);
        EXPECT_EQ(b.pressedVisible, pressed);
        EXPECT_EQ(b.raisedVisible, !pressed);
        // A pressed glyph sits 15 further right and down than a raised one, which makes it look
        // sunk.
        const int offset = pressed ? 45 : 30;
        EXPECT_EQ(b.glyphLeft, b.faceLeft + offset);
        EXPECT_EQ(b.glyphTop, b.faceTop + offset);
        EXPECT_TRUE(b.glyphVisible);
    }
    // The glyph of a memory button must not move with the format.
    EXPECT_EQ(f.b(3).glyphLeft, 1275 + 30);
}

INSTANTIATE_TEST_SUITE_P(Formats, ShowCurrentFormatTest,
                         ::testing::Values(FormatCase{0, 0}, FormatCase{1, 1}, FormatCase{2, 2},
                                           FormatCase{5, -1}, FormatCase{-1, -1}));

TEST(ShowCurrentFormat, GlyphInPlaceIsLeftAloneEvenWhenHidden)
{
    LayoutFixture f;
    f.machine.LayoutToolbar(orderFrom(QStringLiteral("0,1,2,99")));
    f.host.clipboardFormats = {2};
    // The press makes format 1 current, so its glyph already stands at the pressed offset when it
    // is hidden.
    f.machine.press(1, ToolMouse::Right, {10, 10}); // bitmap current, glyph hidden under the bin
    ASSERT_FALSE(f.b(1).glyphVisible);
    // The glyph has nowhere to move, so this call must not bring it back over the bin.
    f.machine.showCurrentFormat(1);
    EXPECT_FALSE(f.b(1).glyphVisible);
    f.machine.showCurrentFormat(0); // the glyph has to move, and is shown again
    EXPECT_TRUE(f.b(1).glyphVisible);
    EXPECT_EQ(f.b(1).glyphLeft, 495 + 30);
}

// All four values are in twips.
struct LabelCase {
    double faceLeft, labelWidth, innerWidth, expected;
};
class NameLabelLeftTest : public ::testing::TestWithParam<LabelCase> {};

// The label goes 30 past the face, which is 375 wide, if 60 stay clear behind it. For a face at
// 1000 and a label of 500 that is 1405, ending at 1905, so a width of 1965 just suffices. At 1964
// it moves left to 1000 - 500 - 30 = 470. The left side is used only when that result is above 0;
// otherwise the label stays on the right even if it is cut off.
TEST_P(NameLabelLeftTest, RightOfTheButtonUnlessItRunsOffAndFitsOnTheLeft)
{
    const LabelCase& c = GetParam();
    EXPECT_DOUBLE_EQ(NameLabelLeft(c.faceLeft, 375, c.labelWidth, c.innerWidth), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameLabelLeftTest,
    ::testing::Values(LabelCase{1275, 600, 9000, 1680},  // room on the right
                      LabelCase{8000, 900, 9000, 7070},  // runs off: to the left
                      LabelCase{500, 2000, 2500, 905},   // no room on either side: right, cut off
                      LabelCase{1000, 500, 1965, 1405},  // right edge exactly at the limit
                      LabelCase{1000, 500, 1964, 470},   // one twip beyond
                      LabelCase{530, 500, 1000, 935}));  // the left would be 0, which is no room
} // namespace
