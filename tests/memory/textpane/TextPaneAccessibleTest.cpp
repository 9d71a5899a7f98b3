/*
 * Drives the accessibility interface of a shown TextPane and compares its answers with the pane's
 * own state, and the events the pane sends with an expected list. SetUp installs the interface
 * factory and the recording handler before it switches accessibility on, then hands acc and ti to
 * the tests. The handler appends to one list shared by the tests, which SetUp empties once the
 * window has settled. TearDown undoes these process-wide settings.
 */
#include "memory/TextPane.h"
#include "memory/TextPaneAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <vector>

// Qt sends accessibility events only while its platform layer is active, and the offscreen
// platform switches it on only through Qt's private API, as Qt's own accessibility tests do.
// The private headers are not installed here; these match the symbols Qt exports.
class QPlatformAccessibility {
public:
    void setActive(bool active);
};
class QPlatformIntegration {
public:
    // Declared non-virtual, so the call binds by symbol name to this very function and reads no
    // vtable, whose layout is unknown here.
    QPlatformAccessibility* accessibility() const;
};
// A static member needs no knowledge of the class layout. With just this one declared, the class
// must not be created, copied or measured here.
class QGuiApplicationPrivate {
public:
    static QPlatformIntegration* platform_integration;
};

namespace {

// Does nothing when the platform has no accessibility object; the isActive assertion at the end of
// SetUp then fails the test.
void setAccessibilityActive(bool active)
{
    if (QPlatformAccessibility* a = QGuiApplicationPrivate::platform_integration->accessibility())
        a->setActive(active);
}

// A CR LF, an LF and a lone CR, which does not end its line.
// a0 b1 _2 c3 d4 CR5 LF6 | e7 f8 LF9 | g10 h11 CR12 i13 j14 (15)
const QString kText = QString::fromUtf16(u"ab cd\r\nef\ngh\rij");

// A copy of what an event carried, since the event itself is gone once the handler returns. A
// field keeps its default when the event is of a kind that does not set it, so -1 means "not
// reported".
struct Seen {
    QAccessible::Event type = QAccessible::InvalidEvent;
    int cursor = -1;
    int selStart = -1, selEnd = -1;
    QString removed, inserted;
    QObject* object = nullptr;
};
// Global because Qt takes the update handler as a plain function pointer, which can carry no
// state.
std::vector<Seen> seen;

// The type is tested before each cast, as the static casts are valid only for the matching event
// class. A selection event leaves cursor at -1 even though its class also holds a cursor position.
void record(QAccessibleEvent* e)
{
    Seen s;
    s.type = e->type();
    s.object = e->object();
    if (e->type() == QAccessible::TextCaretMoved)
        s.cursor = static_cast<QAccessibleTextCursorEvent*>(e)->cursorPosition();
    if (e->type() == QAccessible::TextSelectionChanged) {
        auto* se = static_cast<QAccessibleTextSelectionEvent*>(e);
        s.selStart = se->selectionStart();
        s.selEnd = se->selectionEnd();
    }
    if (e->type() == QAccessible::TextUpdated) {
        auto* u = static_cast<QAccessibleTextUpdateEvent*>(e);
        s.removed = u->textRemoved();
        s.inserted = u->textInserted();
    }
    seen.push_back(s);
}

// Qt asks the installed factories for an interface when an object is first queried. The reference
// edit of the first test is offered here too, not just the pane.
QAccessibleInterface* factory(const QString&, QObject* o)
{
    return TextPaneAccessible(o);
}

class TextPaneAccessibleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QAccessible::installFactory(factory);
        previous = QAccessible::installUpdateHandler(record);
        setAccessibilityActive(true);
        window.resize(420, 300);
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        pane = new TextPane(&window);
        box->addWidget(pane);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        pane->setFocus();
        pane->setText(kText);
        // Lets events still queued from showing and filling the pane arrive now, so that the
        // clearing below removes them and a test sees just what it causes itself.
        QApplication::processEvents();
        acc = QAccessible::queryAccessibleInterface(pane);
        ASSERT_NE(acc, nullptr);
        ti = acc->textInterface();
        ASSERT_NE(ti, nullptr);
        seen.clear();
        ASSERT_TRUE(QAccessible::isActive());
    }
    // Runs while the window still exists, because members are destroyed after TearDown. Switching
    // off and restoring the handler first keeps the destruction of the pane out of the recorder.
    void TearDown() override
    {
        setAccessibilityActive(false);
        QAccessible::installUpdateHandler(previous);
        QAccessible::removeFactory(factory);
    }

    QWidget window;
    TextPane* pane = nullptr;
    QAccessibleInterface* acc = nullptr;
    QAccessibleTextInterface* ti = nullptr;
    QAccessible::UpdateHandler previous = nullptr;
};

TEST_F(TextPaneAccessibleTest, ReadOnlyNamedTextAsAReadOnlyPlainTextEdit)
{
    // Qt's own read-only edit serves as the yardstick for the role, so the pane presents itself to
    // a screen reader as a familiar kind of control.
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    QAccessibleInterface* ref = QAccessible::queryAccessibleInterface(&edit);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(acc->role(), ref->role());
    EXPECT_EQ(acc->role(), QAccessible::EditableText);
    EXPECT_TRUE(acc->state().readOnly);
    EXPECT_FALSE(acc->state().editable);
    EXPECT_TRUE(acc->state().multiLine);
    EXPECT_EQ(acc->text(QAccessible::Name), QString::fromUtf16(u"表示内容"));
    EXPECT_EQ(acc->object(), pane);
}

TEST_F(TextPaneAccessibleTest, TextAndCountAreTheExactText)
{
    EXPECT_EQ(ti->characterCount(), 15);
    EXPECT_EQ(ti->text(0, ti->characterCount()), kText);
    // Both units of the CR LF count, so 5 to 8 is CR, LF and e. An end past the text, like 99
    // below, is cut to 15.
    EXPECT_EQ(ti->text(5, 8), QString::fromUtf16(u"\r\ne"));
    EXPECT_EQ(ti->text(12, 99), QString::fromUtf16(u"\rij"));
}

TEST_F(TextPaneAccessibleTest, TextAroundAnOffsetByCharacterWordAndLine)
{
    enum Where { At, Before, After };
    struct Case {
        Where where;
        QAccessible::TextBoundaryType type;
        int offset;
        int start, end; // -1, -1: nothing there
    };
    const Case cases[] = {
        // Lines end at LF and CR LF only; the break belongs to its line.
        {At, QAccessible::LineBoundary, 0, 0, 7},
        {At, QAccessible::LineBoundary, 6, 0, 7}, // the LF of a CR LF
        {At, QAccessible::LineBoundary, 9, 7, 10},
        {At, QAccessible::LineBoundary, 12, 10, 15}, // a lone CR is inside its line
        {At, QAccessible::LineBoundary, 15, 10, 15},
        {Before, QAccessible::LineBoundary, 8, 0, 7},
        {After, QAccessible::LineBoundary, 8, 10, 15},
        {Before, QAccessible::LineBoundary, 3, -1, -1},
        {After, QAccessible::LineBoundary, 11, -1, -1},
        {At, QAccessible::WordBoundary, 1, 0, 2},
        {At, QAccessible::WordBoundary, 3, 3, 5},
        {At, QAccessible::WordBoundary, 10, 10, 12},
        {After, QAccessible::WordBoundary, 0, 2, 3},
        // A CR LF is one character, a lone CR another.
        {At, QAccessible::CharBoundary, 5, 5, 7},
        {At, QAccessible::CharBoundary, 6, 5, 7},
        {At, QAccessible::CharBoundary, 12, 12, 13},
        {Before, QAccessible::CharBoundary, 7, 5, 7},
        {After, QAccessible::CharBoundary, 4, 5, 7},
        {After, QAccessible::CharBoundary, 14, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "where " << c.where << " type " << c.type << " offset " << c.offset);
        // Neither -1 nor a real offset, so a call that leaves its outputs unwritten fails even
        // where -1 is expected.
        int s = -2, e = -2;
        const QString got = c.where == At       ? ti->textAtOffset(c.offset, c.type, &s, &e)
                            : c.where == Before ? ti->textBeforeOffset(c.offset, c.type, &s, &e)
                                                : ti->textAfterOffset(c.offset, c.type, &s, &e);
        EXPECT_EQ(s, c.start);
        EXPECT_EQ(e, c.end);
        EXPECT_EQ(got, c.start < 0 ? QString() : kText.mid(c.start, c.end - c.start));
    }
}

TEST_F(TextPaneAccessibleTest, CaretAndSelectionFollowKeysAndClicks)
{
    QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(ti->cursorPosition(), 15);
    EXPECT_EQ(ti->selectionCount(), 0);

    // A click on the left edge of the f: past the CR LF, which counts two.
    const QRect f = pane->characterRect(8);
    // One pixel inside the left edge is still in the left half of the letter, so the click rounds
    // to the offset before it.
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, QPoint(f.left() + 1, f.center().y()));
    EXPECT_EQ(ti->cursorPosition(), 8);

    QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
    // Six presses reach 7, not 6: the first five go to 5, and the sixth crosses CR and LF
    // together.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(pane, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(ti->selectionCount(), 1);
    int s = -1, e = -1;
    ti->selection(0, &s, &e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 7);
    EXPECT_EQ(ti->cursorPosition(), 7);

    // And the other way: a screen reader sets them.
    ti->setSelection(0, 8, 10);
    EXPECT_EQ(pane->selectedText(), QString::fromUtf16(u"f\n"));
    ti->removeSelection(0);
    EXPECT_EQ(ti->selectionCount(), 0);
    ti->setCursorPosition(13);
    EXPECT_EQ(pane->cursorPosition(), 13);
}

TEST_F(TextPaneAccessibleTest, CharacterRectsLieInThePaneAndGrowAlongALine)
{
    const QRect paneOnScreen(pane->mapToGlobal(QPoint(0, 0)), pane->size());
    // 5 is the CR LF, 12 the lone CR and 15 the end of the text. The end has a box for the caret
    // but no character, so the way back from its centre yields -1.
    for (int off : {0, 1, 2, 5, 7, 12, 14, 15}) {
        SCOPED_TRACE(off);
        const QRect r = ti->characterRect(off);
        EXPECT_TRUE(paneOnScreen.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_GT(r.width(), 0);
        // Back from the middle of the box to its character.
        EXPECT_EQ(ti->offsetAtPoint(r.center()), off == 15 ? -1 : off);
    }
    // The boxes may share one pixel column, as right() is the last column inside a box.
    EXPECT_LT(ti->characterRect(0).right(), ti->characterRect(1).left() + 1);
    EXPECT_LT(ti->characterRect(1).x(), ti->characterRect(3).x());
    EXPECT_EQ(ti->characterRect(11).y(), ti->characterRect(14).y()); // the lone CR breaks nothing
    EXPECT_LT(ti->characterRect(14).x() - ti->characterRect(10).x(), pane->width());
    EXPECT_GT(ti->characterRect(7).y(), ti->characterRect(0).y());
    EXPECT_GT(ti->characterRect(10).y(), ti->characterRect(7).y());
    EXPECT_EQ(ti->offsetAtPoint(paneOnScreen.bottomRight() + QPoint(50, 50)), -1);
}

TEST_F(TextPaneAccessibleTest, ScreenReadersHearTextCaretAndSelectionChanges)
{
    QTest::keyClick(pane, Qt::Key_Right);
    QTest::keyClick(pane, Qt::Key_Right, Qt::ShiftModifier);
    pane->setText(QStringLiteral("xyz"));

    // Other objects may send events as well; those of the pane alone have a fixed number and
    // order.
    std::vector<Seen> got;
    for (const Seen& s : seen)
        if (s.object == pane)
            got.push_back(s);
    // One caret event for the plain move, selection then caret for the extended one, and text,
    // selection, caret for the new text. The order matters: listeners must know the new text
    // before they hear offsets into it.
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].type, QAccessible::TextCaretMoved);
    EXPECT_EQ(got[0].cursor, 1);
    EXPECT_EQ(got[1].type, QAccessible::TextSelectionChanged);
    EXPECT_EQ(got[1].selStart, 1);
    EXPECT_EQ(got[1].selEnd, 2);
    EXPECT_EQ(got[2].type, QAccessible::TextCaretMoved);
    EXPECT_EQ(got[2].cursor, 2);
    // Another item shown: the whole text replaced, the selection gone, the caret at the start.
    EXPECT_EQ(got[3].type, QAccessible::TextUpdated);
    EXPECT_EQ(got[3].removed, kText);
    EXPECT_EQ(got[3].inserted, QStringLiteral("xyz"));
    EXPECT_EQ(got[4].type, QAccessible::TextSelectionChanged);
    EXPECT_EQ(got[4].selStart, got[4].selEnd);
    EXPECT_EQ(got[5].type, QAccessible::TextCaretMoved);
    EXPECT_EQ(got[5].cursor, 0);

    // An edit on screen says what went.
    seen.clear();
    QTest::keyClick(pane, Qt::Key_Delete);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().type, QAccessible::TextUpdated);
    EXPECT_EQ(seen.front().removed, QStringLiteral("x"));
    // An end of -1 stands for the end of the text.
    EXPECT_EQ(ti->text(0, -1), QStringLiteral("yz"));
}

TEST_F(TextPaneAccessibleTest, ScrollToSubstringShowsItAndLeavesTheCaret)
{
    QString many;
    for (int i = 0; i < 300; ++i)
        many += QStringLiteral("line %1\r\n").arg(i);
    pane->setText(many);
    const int target = int(many.indexOf(QStringLiteral("line 250")));
    // A character scrolled out of view still has a rectangle, which lies outside the viewport.
    // This confirms that the scrolling below has something to do.
    EXPECT_FALSE(pane->viewport()->rect().contains(pane->characterRect(target)));
    ti->scrollToSubstring(target, target + 8);
    EXPECT_TRUE(pane->viewport()->rect().contains(pane->characterRect(target)));
    EXPECT_EQ(ti->cursorPosition(), 0);
    // Offset target + 5 is the 2 of "250". Its box and the hit test must both take the new scroll
    // position into account to agree.
    EXPECT_EQ(ti->offsetAtPoint(ti->characterRect(target + 5).center()), target + 5);
}

} // namespace
