// The toolbar settings dialog's working order and lists, and the ToolBar text form.
#include "ToolTables.h"
#include "toolbar/ToolbarOrderEditor.h"

#include <gtest/gtest.h>

namespace {
// Fourteen entries make thirteen lines: twelve buttons, the separator 98 after button 2, and the
// end mark 99, which has no line of its own.
const QString kDefault = QStringLiteral("0,1,2,98,3,4,5,6,7,8,9,10,11,99");

AppState& tables()
{
    // Built on first use and kept for the whole run. The editors here all read the same ToolNames,
    // so a test must not change them.
    static AppState s = [] {
        AppState a;
        return a;
    }();
    return s;
}

// A list in short form: each line as its button's number, a separator as "-".
QString codes(const QStringList& lines)
{
    QStringList out;
    for (const QString& line : lines) {
        // The separator is recognised by its text before any name is looked up, so it comes out as
        // "-" and not as a number.
        if (line == QString::fromUtf16(kSeparatorLine)) {
            out << QStringLiteral("-");
            continue;
        }
        const auto& names = tables().ToolNames;
        // The first matching name gives the number, so the short form tells buttons apart by the
        // text of their names alone. A line that matches none becomes "?", which makes the
        // comparison fail with readable output.
        const auto it = std::find(names.begin(), names.end(), line);
        out << (it == names.end() ? QStringLiteral("?") : QString::number(it - names.begin()));
    }
    return out.join(u',');
}

// Joins n copies without a trailing comma, which is why callers append pieces that begin with one:
// two copies of 98 plus ",99" give 98,98,99.
QString repeated(const QString& piece, int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << piece;
    return l.join(u',');
}

// Cases are written as ToolBar text and parsed here, so the same notation serves for the input and
// for the expected result.
ToolbarOrderEditor editorFor(const QString& text) { return ToolbarOrderEditor(orderFrom(text), tables().ToolNames); }

TEST(ToolbarOrderEditor, DefaultOrderFillsBothLists)
{
    const ToolbarOrderEditor e = editorFor(kDefault);
    // Buttons 0 to 11 and one separator; the end mark is not counted.
    EXPECT_EQ(e.shownCount(), 13);
    EXPECT_EQ(e.shownLines().at(0), QStringLiteral(u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(ﾃｷｽﾄ)"));
    EXPECT_EQ(e.shownLines().at(3), QStringLiteral("  ----------  "));
    EXPECT_EQ(codes(e.shownLines()), QStringLiteral("0,1,2,-,3,4,5,6,7,8,9,10,11"));
    // The hidden list starts with the buttons the order leaves out, in ascending number: 21 names
    // less the 12 shown gives 9.
    EXPECT_EQ(codes(e.hiddenLines()), QStringLiteral("12,13,14,15,16,17,18,19,20"));
    EXPECT_EQ(e.shownSelection(), -1);
    EXPECT_EQ(e.hiddenSelection(), -1);
    EXPECT_FALSE(e.changed());
}

TEST(ToolbarOrderEditor, LoadEdgeCases)
{
    struct Case {
        QString order, shown, hidden, text;
    };
    // The 3,3 case takes this list apart around place 3, joining the first three entries to those
    // from place 4 on. A button shown twice is thus missing from the hidden list just once.
    const QString all = QStringLiteral("0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
    for (const Case& c : {
             Case{QStringLiteral("99"), QString(), all, QStringLiteral("99")},
             Case{QStringLiteral("3,3,99"), QStringLiteral("3,3"), all.split(u',').mid(0, 3).join(u',') + u','
                                                                     + all.split(u',').mid(4).join(u','),
                  QStringLiteral("3,3,99")},
             // numbers that name nothing have no line; the working order drops them
             Case{QStringLiteral("3,50,-2,4,99"), QStringLiteral("3,4"), QString(), QStringLiteral("3,4,99")},
         }) {
        SCOPED_TRACE(c.order.toStdString());
        const ToolbarOrderEditor e = editorFor(c.order);
        EXPECT_EQ(codes(e.shownLines()), c.shown);
        // An empty hidden field means the second list is not compared, not that it is expected to
        // be empty.
        if (!c.hidden.isEmpty()) {
            EXPECT_EQ(codes(e.hiddenLines()), c.hidden);
        }
        EXPECT_EQ(ToolbarOrderText(e.order()), c.text);
    }
}

enum class Op { Hide, Show, Separator, Up, Down };

// k and r are the rows selected in List1 and List2 before the operation, -1 for none; kAfter and
// rAfter are the rows expected afterwards. acts is both the expected return value and the expected
// changed().
struct OpCase {
    const char* name;
    QString order;
    int k, r;
    Op op;
    bool acts;
    QString text;   // the order's ToolBar text afterwards
    QString shown;  // List1 afterwards
    QString hidden; // List2 afterwards
    int kAfter, rAfter;
};

// A refused operation needs no expected text or lists: the test compares with what the editor held
// before the call and returns before it reads the empty fields.
OpCase refused(const char* name, const QString& order, int k, int r, Op op)
{
    return {name, order, k, r, op, false, {}, {}, {}, k, r};
}

class ToolbarOrderOperationTest : public ::testing::TestWithParam<OpCase> {};

// True means the editor changed something. The switch has no default label, so a compiler can warn
// when a new Op is left out; the last return serves a value outside the enum.
bool apply(ToolbarOrderEditor& e, Op op)
{
    switch (op) {
    case Op::Hide: return e.hide();
    case Op::Show: return e.show();
    case Op::Separator: return e.insertSeparator();
    case Op::Up: return e.moveUp();
    case Op::Down: return e.moveDown();
    }
    return false;
}

TEST_P(ToolbarOrderOperationTest, ChangesOrderListsAndSelection)
{
    const OpCase& c = GetParam();
    ToolbarOrderEditor e = editorFor(c.order);
    e.selectShown(c.k);
    e.selectHidden(c.r);
    // Taken after both selections are set, so the comparison covers what the operation did and
    // nothing the selecting did.
    const ToolbarOrder before = e.order();
    const QStringList shownBefore = e.shownLines();
    const QStringList hiddenBefore = e.hiddenLines();

    EXPECT_EQ(apply(e, c.op), c.acts);
    // The editor is fresh, so after a single operation changed() has to agree with the value that
    // operation returned.
    EXPECT_EQ(e.changed(), c.acts);
    // A refusal leaves no trace: the order, both lists and both selections stay as they were.
    if (!c.acts) {
        EXPECT_EQ(e.order(), before);
        EXPECT_EQ(e.shownLines(), shownBefore);
        EXPECT_EQ(e.hiddenLines(), hiddenBefore);
        EXPECT_EQ(e.shownSelection(), c.k);
        EXPECT_EQ(e.hiddenSelection(), c.r);
        return;
    }
    EXPECT_EQ(ToolbarOrderText(e.order()), c.text);
    EXPECT_EQ(codes(e.shownLines()), c.shown);
    EXPECT_EQ(codes(e.hiddenLines()), c.hidden);
    EXPECT_EQ(e.shownSelection(), c.kAfter);
    EXPECT_EQ(e.hiddenSelection(), c.rAfter);
    // Line k is always place k of the order.
    EXPECT_EQ(e.order()[e.shownCount()], kOrderEnd);
}

const QString kHidden = QStringLiteral("12,13,14,15,16,17,18,19,20");
const QString k60 = repeated(QStringLiteral("98"), 59) + QStringLiteral(",3,99");  // 60 lines, the last a button
const QString k61 = repeated(QStringLiteral("98"), 60) + QStringLiteral(",3");     // 61 entries, no end
// What k61 shows once one of its sixty separators is hidden: 59 of them and button 3.
const QString k60Lines = repeated(QStringLiteral("-"), 59) + QStringLiteral(",3");
// The hidden list for the orders in which button 3 is the one button shown.
const QString kAllBut3 = QStringLiteral("0,1,2,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");

// Selections follow their line, not their row. Hiding row 1 with hidden row 2 selected puts button
// 1 before 14, giving 12,13,1,14, and moves the hidden selection to 3, still on 14. Showing button
// 20 before row 0 moves that selection to 1, and as 20 was the last hidden line, nothing stays
// selected there. Sixty lines are the limit for show and separator. Moving keeps the count, so up
// still works on the 60th line, while hide is refused there.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolbarOrderOperationTest,
    ::testing::Values(
        OpCase{"hide_first_button", kDefault, 0, -1, Op::Hide, true, QStringLiteral("1,2,98,3,4,5,6,7,8,9,10,11,99"),
               QStringLiteral("1,2,-,3,4,5,6,7,8,9,10,11"), kHidden + QStringLiteral(",0"), 0, -1},
        OpCase{"hide_separator_adds_nothing", kDefault, 3, -1, Op::Hide, true,
               QStringLiteral("0,1,2,3,4,5,6,7,8,9,10,11,99"), QStringLiteral("0,1,2,3,4,5,6,7,8,9,10,11"), kHidden, 3,
               -1},
        OpCase{"hide_inserts_before_the_hidden_selection", kDefault, 1, 2, Op::Hide, true,
               QStringLiteral("0,2,98,3,4,5,6,7,8,9,10,11,99"), QStringLiteral("0,2,-,3,4,5,6,7,8,9,10,11"),
               QStringLiteral("12,13,1,14,15,16,17,18,19,20"), 1, 3},
        OpCase{"hide_last_line_selects_nothing", kDefault, 12, -1, Op::Hide, true,
               QStringLiteral("0,1,2,98,3,4,5,6,7,8,9,10,99"), QStringLiteral("0,1,2,-,3,4,5,6,7,8,9,10"),
               kHidden + QStringLiteral(",11"), -1, -1},
        refused("hide_without_selection", kDefault, -1, 0, Op::Hide),
        refused("hide_on_the_60th_line", k60, 59, -1, Op::Hide),
        OpCase{"hide_on_the_59th_line_of_60", k60, 58, -1, Op::Hide, true,
               repeated(QStringLiteral("98"), 58) + QStringLiteral(",3,99"),
               repeated(QStringLiteral("-"), 58) + QStringLiteral(",3"), kAllBut3, 58, -1},
        // Without an end the last place becomes one, never a button that nobody added.
        OpCase{"hide_in_61_entries_without_end", k61, 0, -1, Op::Hide, true,
               repeated(QStringLiteral("98"), 59) + QStringLiteral(",3,99"), k60Lines, kAllBut3, 0, -1},
        OpCase{"show_appends_without_selection", kDefault, -1, 0, Op::Show, true,
               QStringLiteral("0,1,2,98,3,4,5,6,7,8,9,10,11,12,99"), QStringLiteral("0,1,2,-,3,4,5,6,7,8,9,10,11,12"),
               QStringLiteral("13,14,15,16,17,18,19,20"), -1, 0},
        OpCase{"show_inserts_before_the_selected_line", kDefault, 0, 8, Op::Show, true,
               QStringLiteral("20,0,1,2,98,3,4,5,6,7,8,9,10,11,99"),
               QStringLiteral("20,0,1,2,-,3,4,5,6,7,8,9,10,11"), QStringLiteral("12,13,14,15,16,17,18,19"), 1, -1},
        refused("show_without_hidden_selection", kDefault, 0, -1, Op::Show),
        refused("show_into_60_lines", k60, -1, 0, Op::Show),
        refused("show_into_61_lines", k61, 3, 0, Op::Show),
        OpCase{"separator_before_the_selected_line", kDefault, 1, -1, Op::Separator, true,
               QStringLiteral("0,98,1,2,98,3,4,5,6,7,8,9,10,11,99"), QStringLiteral("0,-,1,2,-,3,4,5,6,7,8,9,10,11"),
               kHidden, 2, -1},
        refused("separator_without_selection", kDefault, -1, -1, Op::Separator),
        refused("separator_into_60_lines", k60, 0, -1, Op::Separator),
        refused("up_on_first_line", kDefault, 0, -1, Op::Up),
        OpCase{"up_swaps_with_the_line_above", kDefault, 4, -1, Op::Up, true,
               QStringLiteral("0,1,2,3,98,4,5,6,7,8,9,10,11,99"), QStringLiteral("0,1,2,3,-,4,5,6,7,8,9,10,11"),
               kHidden, 3, -1},
        OpCase{"up_on_the_60th_line", k60, 59, -1, Op::Up, true,
               repeated(QStringLiteral("98"), 58) + QStringLiteral(",3,98,99"),
               repeated(QStringLiteral("-"), 58) + QStringLiteral(",3,-"), kAllBut3, 58, -1},
        refused("down_on_last_line", kDefault, 12, -1, Op::Down),
        OpCase{"down_swaps_with_the_line_below", kDefault, 0, -1, Op::Down, true,
               QStringLiteral("1,0,2,98,3,4,5,6,7,8,9,10,11,99"), QStringLiteral("1,0,2,-,3,4,5,6,7,8,9,10,11"),
               kHidden, 1, -1},
        refused("down_on_the_59th_line_of_61", k61, 59, -1, Op::Down)),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToolbarOrderEditor, RepeatedSeparatorStacksBeforeTheSameLine)
{
    ToolbarOrderEditor e = editorFor(kDefault);
    e.selectShown(4); // No.1
    ASSERT_TRUE(e.insertSeparator());
    ASSERT_TRUE(e.insertSeparator());
    EXPECT_EQ(ToolbarOrderText(e.order()), QStringLiteral("0,1,2,98,98,98,3,4,5,6,7,8,9,10,11,99"));
    EXPECT_EQ(e.shownSelection(), 6);
    EXPECT_EQ(e.shownLines().at(6), QStringLiteral("No.1"));
}

TEST(ToolbarOrderEditor, ShowKeepsAddingUntilSixtyLines)
{
    ToolbarOrderEditor e = editorFor(repeated(QStringLiteral("98"), 58) + QStringLiteral(",99"));
    // One selection serves all three calls. Showing button 0 takes it out of row 0, button 1 moves
    // up into the selected row, and the next call adds that. With nothing selected in the first
    // list both are appended, 58 lines become 60, and the third call is refused.
    e.selectHidden(0);
    EXPECT_TRUE(e.show());
    EXPECT_TRUE(e.show());
    EXPECT_EQ(e.shownCount(), 60);
    EXPECT_FALSE(e.show());
    EXPECT_EQ(ToolbarOrderText(e.order()), repeated(QStringLiteral("98"), 58) + QStringLiteral(",0,1,99"));
}

TEST(ToolbarOrderEditor, HidingEveryLineLeavesAnEmptyToolbar)
{
    ToolbarOrderEditor e = editorFor(kDefault);
    while (e.shownCount() > 0) {
        e.selectShown(0);
        // A refused hide has to end the test here, because the line count would stop falling and
        // the loop would not finish.
        ASSERT_TRUE(e.hide());
    }
    EXPECT_EQ(ToolbarOrderText(e.order()), QStringLiteral("99"));
    // Twelve buttons join the nine already hidden; the separator adds no line.
    EXPECT_EQ(e.hiddenLines().size(), 21);
    // The list built up by hiding holds the buttons in the order they were hidden, after 12 to 20.
    // A new editor on the same order lists them by number again, so the exact sequence is checked
    // on this one.
    const ToolbarOrderEditor reopened(e.order(), tables().ToolNames);
    EXPECT_EQ(reopened.shownCount(), 0);
    EXPECT_EQ(codes(reopened.hiddenLines()), QStringLiteral("0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"));
}

TEST(ToolbarOrderText, UpToAndIncludingTheFirstEnd)
{
    struct Case {
        QString order, text;
    };
    // What follows the first 99 is dropped, while numbers that name no button, such as -5 and 300,
    // are written as they are. The editor is stricter and drops them on loading. Without an end
    // mark all 61 entries are written.
    for (const Case& c : {Case{kDefault, kDefault}, Case{QStringLiteral("99"), QStringLiteral("99")},
                          Case{QStringLiteral("98,99,3,4"), QStringLiteral("98,99")},
                          Case{QStringLiteral("-5,300,99"), QStringLiteral("-5,300,99")},
                          Case{repeated(QStringLiteral("7"), 61), repeated(QStringLiteral("7"), 61)}}) {
        EXPECT_EQ(ToolbarOrderText(orderFrom(c.order)), c.text);
    }
}
} // namespace
