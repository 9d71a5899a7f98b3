/*
 * Drives a shown, focused TextPane with keys, mouse events and direct calls, then compares its
 * text, caret, selection, scroll bars and pixels with what is expected. SetUp builds a fresh
 * window for each test, and the helpers press keys or measure where an offset is drawn. Measuring
 * moves the caret, so a test that cares about the caret has to place it again afterwards. Typing
 * leaves the text alone; the Delete key and the context menu change it, with undo. Offsets count
 * UTF-16 units, so a CR LF takes two.
 */
#include "memory/TextPane.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

QString t(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// A shown, focused pane in a window of its own.
class TextPaneTest : public ::testing::Test {
protected:
    // The window has to be exposed and active before the focus request counts, and the last
    // processEvents delivers what that request set off. The pane belongs to the window, which
    // deletes it.
    void SetUp() override
    {
        window.resize(420, 300);
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        pane = new TextPane(&window);
        box->addWidget(pane);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        pane->setFocus();
        QApplication::processEvents();
    }

    // Each round is a full press and release, so a handler of keyReleased runs once per round.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(pane, k, m);
    }

    // The x of the caret's left edge after placing it at pos.
    int caretX(qsizetype pos)
    {
        pane->setCursorPosition(pos);
        return pane->cursorRect().x();
    }

    // The centre of the caret at pos, in viewport coordinates, which is where the mouse helpers
    // expect it. A click there comes back to pos, as the caret stands at the left edge of its
    // character. The caret is left at pos.
    QPoint pointOf(qsizetype pos)
    {
        pane->setCursorPosition(pos);
        return pane->cursorRect().center();
    }

    QWidget window;
    TextPane* pane = nullptr;
};

TEST_F(TextPaneTest, TextRoundTripsExactly)
{
    // The breaks are mixed on purpose, including LF followed by a lone CR. A null QString compares
    // equal to an empty one, so the first entry holds whichever of the two the pane returns.
    const std::vector<QString> texts = {
        QString(),
        t(u"one line"),
        t(u"a\r\nb\r\nc"),
        t(u"lone\rCR and lone\nLF\n\r"),
        t(u"ends with a break\r\n"),
        t(u"\r\n\r\n"),
        t(u"日本語のテキスト\r\n全角　空白\tタブ"),
        t(u"nul\u0000 and \u2028 separator and \U0001F600"),
    };
    for (const QString& s : texts) {
        pane->setText(s);
        EXPECT_EQ(pane->text(), s);
        EXPECT_EQ(pane->text().size(), s.size());
        pane->selectAll();
        // The selection must give the breaks as they are in the text, not turned into paragraph
        // separators as Qt's own text documents do.
        EXPECT_EQ(pane->selectedText(), s);
        pane->grab(); // drawing must not disturb it
        EXPECT_EQ(pane->text(), s);
    }
}

TEST_F(TextPaneTest, SetTextResetsCaretSelectionAndScroll)
{
    QString many;
    for (int i = 0; i < 500; ++i)
        many += QStringLiteral("line %1 with some words to make it wide enough to scroll sideways too\r\n").arg(i);
    pane->setText(many);
    key(Qt::Key_End, Qt::ControlModifier);
    // The text ends in a break, so the caret starts on an empty last line and the first of the
    // three steps crosses the CR LF.
    key(Qt::Key_Left, Qt::ShiftModifier, 3);
    // Without a scrolled view and a selection to begin with, the checks after the second setText
    // would prove nothing.
    ASSERT_GT(pane->verticalScrollBar()->value(), 0);
    ASSERT_TRUE(pane->hasSelectedText());
    // The very same text again: a shortcut for unchanged text would skip the reset and fail here.
    pane->setText(many);
    EXPECT_EQ(pane->cursorPosition(), 0);
    EXPECT_EQ(pane->selectionStart(), 0);
    EXPECT_EQ(pane->selectionLength(), 0);
    EXPECT_FALSE(pane->hasSelectedText());
    EXPECT_EQ(pane->verticalScrollBar()->value(), 0);
    EXPECT_EQ(pane->horizontalScrollBar()->value(), 0);
}

TEST_F(TextPaneTest, CaretMovesCountCrLfAsTwoAndNeverSplitIt)
{
    // "abcdefgh" CR LF "c" CR "d" CR LF "efg"
    pane->setText(t(u"abcdefgh\r\nc\rd\r\nefg"));
    // The steps form a chain, each starting where the one before ended. The lines start at 0, 10
    // and 15 and end at 8, 13 and 18. Down from 8 lands on 13 because the second line is shorter
    // than the column, Up on the first line stays at 0, and PageDown stops on the last line, at
    // 15.
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        qsizetype caret;
    } steps[] = {
        {Qt::Key_End, Qt::NoModifier, 8},      {Qt::Key_Right, Qt::NoModifier, 10},
        {Qt::Key_Left, Qt::NoModifier, 8},     {Qt::Key_Down, Qt::NoModifier, 13},
        {Qt::Key_Right, Qt::NoModifier, 15},   {Qt::Key_End, Qt::NoModifier, 18},
        {Qt::Key_Home, Qt::NoModifier, 15},    {Qt::Key_Up, Qt::NoModifier, 10},
        {Qt::Key_End, Qt::NoModifier, 13},     {Qt::Key_Left, Qt::NoModifier, 12},
        {Qt::Key_Left, Qt::NoModifier, 11},    {Qt::Key_Home, Qt::ControlModifier, 0},
        {Qt::Key_End, Qt::ControlModifier, 18}, {Qt::Key_Home, Qt::NoModifier, 15},
        {Qt::Key_Up, Qt::NoModifier, 10},      {Qt::Key_Up, Qt::NoModifier, 0},
        {Qt::Key_Up, Qt::NoModifier, 0},       {Qt::Key_PageDown, Qt::NoModifier, 15},
    };
    for (const Step& s : steps) {
        key(s.key, s.mods);
        EXPECT_EQ(pane->cursorPosition(), s.caret) << "after key " << s.key;
        // With nothing selected, the selection start follows the caret.
        EXPECT_EQ(pane->selectionStart(), s.caret);
        EXPECT_FALSE(pane->hasSelectedText());
    }
}

// Text from programs here ends its lines with LF alone: LF and CR LF are both line ends, in
// drawing, moves and selections alike; a lone CR stays a mark within its line.
TEST_F(TextPaneTest, LfEndsALineAsCrLfDoes)
{
    // Pictures are compared pixel by pixel, so equal ones show that both kinds of break start a
    // new row and that neither leaves a mark of its own.
    auto shot = [&](const char16_t* text) {
        pane->setText(t(text));
        pane->clearFocus(); // no caret in the picture
        return pane->viewport()->grab().toImage();
    };
    const QImage crlf = shot(u"a\r\nb\r\nc");
    EXPECT_EQ(shot(u"a\nb\nc"), crlf);
    EXPECT_EQ(shot(u"a\nb\r\nc"), crlf);
    // The lone CRs keep the three letters on one row, so this picture has to differ.
    EXPECT_NE(shot(u"a\rb\rc"), crlf);
    // The picture helper took the focus away; the key steps below work on a focused pane again.
    pane->setFocus();

    // a LF b CR LF c CR d LF LF
    const QString text = t(u"a\nb\r\nc\rd\n\n");
    // The units are a0, LF1, b2, CR3, LF4, c5, CR6, d7, LF8, LF9, so the rows start at 0, 2, 5, 9
    // and 10. The last row is empty, since a break at the end opens another line.
    pane->setText(text);
    // The caret is as tall as a row. The text fits the window, so nothing scrolls and a row's y is
    // simply its number times this height.
    const int lh = pane->cursorRect().height();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        qsizetype caret;
        int row; // from 0
    } steps[] = {
        {Qt::Key_End, Qt::ControlModifier, 10, 4}, {Qt::Key_Up, Qt::NoModifier, 9, 3},
        {Qt::Key_Up, Qt::NoModifier, 5, 2},        {Qt::Key_End, Qt::NoModifier, 8, 2},
        {Qt::Key_Left, Qt::NoModifier, 7, 2},      {Qt::Key_Home, Qt::NoModifier, 5, 2},
        {Qt::Key_Left, Qt::NoModifier, 3, 1},      {Qt::Key_Left, Qt::NoModifier, 2, 1},
        {Qt::Key_Left, Qt::NoModifier, 1, 0},      {Qt::Key_Right, Qt::NoModifier, 2, 1},
        {Qt::Key_Down, Qt::NoModifier, 5, 2},      {Qt::Key_Home, Qt::ControlModifier, 0, 0},
        {Qt::Key_Down, Qt::NoModifier, 2, 1},
    };
    for (const Step& s : steps) {
        key(s.key, s.mods);
        EXPECT_EQ(pane->cursorPosition(), s.caret) << "after key " << s.key;
        EXPECT_EQ(pane->cursorRect().y(), s.row * lh) << "after key " << s.key;
    }

    // A selection over the breaks is the exact text, each break as it was.
    key(Qt::Key_Home, Qt::ControlModifier);
    // The caret goes from 0 to 2, 5 and 9, which takes in the first LF at the end but not the
    // second.
    key(Qt::Key_Down, Qt::ShiftModifier, 3);
    EXPECT_EQ(pane->selectedText(), t(u"a\nb\r\nc\rd\n"));
    key(Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(pane->selectedText(), text);
    EXPECT_EQ(pane->text(), text);
}

TEST_F(TextPaneTest, ShiftExtendsAndSelectionKeepsItsAnchor)
{
    pane->setText(t(u"ab\r\ncd"));
    pane->setCursorPosition(2);
    // A single step covers both units of the break, 2 to 4.
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(pane->selectedText(), t(u"\r\n"));
    key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(pane->selectedText(), t(u"\r\ncd"));

    // Right to left: the start is the left end, the caret stays where it went.
    pane->setCursorPosition(6);
    key(Qt::Key_Left, Qt::ShiftModifier, 3);
    // Three steps left go to 5, 4 and 2, the last across the CR LF. The anchor stays at 6, hence a
    // length of 4.
    EXPECT_EQ(pane->selectionStart(), 2);
    EXPECT_EQ(pane->selectionLength(), 4);
    EXPECT_EQ(pane->cursorPosition(), 2);
    EXPECT_EQ(pane->selectedText(), t(u"\r\ncd"));
    // Back past the anchor the selection turns round it.
    key(Qt::Key_Right, Qt::ShiftModifier, 5);
    // Steps to 4, 5 and 6 bring the caret back to the anchor; the last two have no room, as the
    // text ends there. What remains is an empty selection at 6.
    EXPECT_EQ(pane->selectionStart(), 6);
    EXPECT_EQ(pane->selectionLength(), 0);
    key(Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(pane->selectedText(), t(u"cd"));

    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(pane->selectedText(), pane->text());
}

TEST_F(TextPaneTest, SetSelectionClampsAndAvoidsTheMiddleOfCrLf)
{
    pane->setText(t(u"ab\r\ncd"));
    // The range 3 to 5 becomes 2 to 5: the start moves left out of the pair, so the pair is
    // selected whole.
    pane->setSelection(3, 2); // starts between CR and LF
    EXPECT_EQ(pane->selectionStart(), 2);
    EXPECT_EQ(pane->selectedText(), t(u"\r\nc"));
    // The anchor is 5 and the caret would be 3, which also moves left to 2. The same text is
    // selected as before, but the caret is at its left end.
    pane->setSelection(5, -2); // caret left of the anchor, ends inside the pair
    EXPECT_EQ(pane->selectionStart(), 2);
    EXPECT_EQ(pane->cursorPosition(), 2);
    EXPECT_EQ(pane->selectedText(), t(u"\r\nc"));
    // The end, 1004, is cut to the length of the text, 6.
    pane->setSelection(4, 1000);
    EXPECT_EQ(pane->selectedText(), t(u"cd"));
}

TEST_F(TextPaneTest, TypedCharactersAreDiscarded)
{
    const QString text = t(u"keep\r\nthis");
    // Marks the clipboard, so that a paste would put CLIP into the text and a cut or copy would
    // overwrite it.
    QGuiApplication::clipboard()->setText(QStringLiteral("CLIP"));
    // Delete is missing from the list because it does edit. Shift+Insert and Ctrl+V are the paste
    // keys, Ctrl+X cuts and Ctrl+Z undoes; in this pane they have no effect on text or selection.
    const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
        {Qt::Key_A, Qt::NoModifier},     {Qt::Key_A, Qt::ShiftModifier},   {Qt::Key_Space, Qt::NoModifier},
        {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Backspace, Qt::NoModifier},
        {Qt::Key_Tab, Qt::NoModifier},   {Qt::Key_V, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier},
        {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_H, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ShiftModifier},
        {Qt::Key_M, Qt::ControlModifier},
    };
    for (const auto& [k, m] : keys) {
        // Set anew in each round, so one key's result cannot hide or cause the failure of another.
        pane->setText(text);
        pane->setSelection(2, 5); // typing over a selection must not replace it either
        key(k, m);
        EXPECT_EQ(pane->text(), text) << "key " << k;
        EXPECT_EQ(pane->selectionStart(), 2) << "key " << k;
        EXPECT_EQ(pane->selectionLength(), 5) << "key " << k;
        EXPECT_TRUE(pane->hasFocus()) << "key " << k; // Tab does not leave the pane
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("CLIP")); // Ctrl+X cut nothing

    // So is what an input method commits.
    QInputMethodEvent im;
    // Committed text reaches a widget as an input method event, not as key presses, so it needs a
    // check of its own.
    im.setCommitString(QStringLiteral("変換"));
    QApplication::sendEvent(pane, &im);
    EXPECT_EQ(pane->text(), text);
}

TEST_F(TextPaneTest, CtrlCIsLeftToTheWindowShortcut)
{
    pane->setText(t(u"copy\r\nme"));
    pane->setSelection(2, 4);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QAction copy(&window);
    copy.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    copy.setShortcutContext(Qt::ApplicationShortcut);
    window.addAction(&copy);
    QSignalSpy triggered(&copy, &QAction::triggered);
    // keyClick offers the key to the shortcuts before the widget gets it. The action fires only if
    // the pane does not claim the key for itself.
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);
    // The action has no copying behind it, so an unchanged clipboard shows that the pane did not
    // copy either. The selection has to survive, as the owner of the shortcut needs it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(pane->selectedText(), t(u"py\r\n"));

    // Without a shortcut the key goes on to the parent rather than being eaten.
    window.removeAction(&copy);
    // Sent straight to the pane, past the shortcuts. It ends up not accepted only if the pane and
    // the parents it is passed to all ignore it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    QApplication::sendEvent(pane, &press);
    EXPECT_FALSE(press.isAccepted());
    // A plain letter is the opposite case: the pane accepts it and drops it, so it does not travel
    // on to the parent.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(pane, &letter);
    EXPECT_TRUE(letter.isAccepted());
}

TEST_F(TextPaneTest, DeleteKeyRemovesOneCharacterOrTheSelection)
{
    // The fields are the text, the selection to make, the text after Delete and the caret after
    // it. A length of 0 just places the caret.
    struct C {
        const char16_t* text;
        qsizetype start, length;
        const char16_t* after;
        qsizetype caret;
    } cases[] = {
        {u"a\r\nb", 1, 0, u"ab", 1},         // the pair goes as one
        {u"a\rb", 1, 0, u"ab", 1},           // a lone CR is one character
        {u"a\n\r\nb", 1, 0, u"a\r\nb", 1},   // lone LF, then the pair stays
        {u"ab", 2, 0, u"ab", 2},             // nothing after the caret
        {u"x\U0001F600y", 1, 0, u"xy", 1},   // a surrogate pair goes whole
        {u"one\r\ntwo", 2, 4, u"onwo", 2},   // the selection, pair and all
        {u"a\rX\nb", 2, 0, u"a\r\nb", 2},    // the two lone marks now form a break
    };
    for (const C& c : cases) {
        pane->setText(t(c.text));
        pane->setSelection(c.start, c.length);
        key(Qt::Key_Delete);
        EXPECT_EQ(pane->text(), t(c.after)) << QString::fromUtf16(c.text).toStdString();
        // The caret stays where the removal began. In the last case that is 2, now between the CR
        // and LF that have come together; the Home below takes it to 0 before Down is tried.
        EXPECT_EQ(pane->cursorPosition(), c.caret);
        EXPECT_FALSE(pane->hasSelectedText());
    }
    // The last case made a real line break: Down now reaches "b".
    key(Qt::Key_Home);
    key(Qt::Key_Down);
    EXPECT_EQ(pane->cursorPosition(), 3);
}

TEST_F(TextPaneTest, ContextMenuEditsTheTextOnScreen)
{
    // Each call builds a new menu, because the items are enabled for the selection as it is when
    // the menu is made. The caller owns the menu. Captions are compared with their mnemonic
    // included, and one that is not found counts as a failure.
    auto act = [&](const QString& caption) {
        std::unique_ptr<QMenu> menu(pane->createContextMenu());
        for (QAction* a : menu->actions())
            if (a->text() == caption) {
                EXPECT_TRUE(a->isEnabled()) << caption.toStdString();
                a->trigger();
                return;
            }
        ADD_FAILURE() << "no item " << caption.toStdString();
    };
    pane->setText(t(u"alpha\r\nbeta\rgamma"));
    // Offsets 3 to 8 cross the break at 5 and 6, so cutting them joins the two lines into "alp"
    // and "eta".
    pane->setSelection(3, 5); // "ha" CR LF "b"
    act(QStringLiteral(u"コピー(&C)"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), t(u"ha\r\nb"));
    act(QStringLiteral(u"切り取り(&T)"));
    EXPECT_EQ(pane->text(), t(u"alpeta\rgamma"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), t(u"ha\r\nb"));

    QGuiApplication::clipboard()->setText(t(u"X\r\nY\nZ"));
    pane->setCursorPosition(0);
    act(QStringLiteral(u"貼り付け(&P)"));
    // The pasted breaks stay as they were, CR LF and LF side by side. Six units go in at 0, which
    // puts the caret at 6.
    EXPECT_EQ(pane->text(), t(u"X\r\nY\nZalpeta\rgamma"));
    EXPECT_EQ(pane->cursorPosition(), 6);

    pane->setSelection(6, 3);
    act(QStringLiteral(u"削除(&D)"));
    EXPECT_EQ(pane->text(), t(u"X\r\nY\nZeta\rgamma"));

    act(QStringLiteral(u"元に戻す(&U)"));
    EXPECT_EQ(pane->text(), t(u"X\r\nY\nZalpeta\rgamma"));
    // Undoing a removal also selects again what came back.
    EXPECT_EQ(pane->selectedText(), t(u"alp"));
    // These two take back the paste and then the cut. Copying changed nothing, so it is not a step
    // to undo.
    act(QStringLiteral(u"元に戻す(&U)"));
    act(QStringLiteral(u"元に戻す(&U)"));
    EXPECT_EQ(pane->text(), t(u"alpha\r\nbeta\rgamma"));
    // Filling the pane with setText is not a step either: undo ends at the text as it was set.
    EXPECT_FALSE(pane->canUndo());

    act(QStringLiteral(u"すべて選択(&A)"));
    EXPECT_EQ(pane->selectedText(), pane->text());

    // Without a selection, the items that need one are off.
    pane->setCursorPosition(1);
    std::unique_ptr<QMenu> menu(pane->createContextMenu());
    for (QAction* a : menu->actions()) {
        // Only the three items that act on a selection are checked; the others may be on or off.
        if (a->text() == QStringLiteral(u"コピー(&C)") || a->text() == QStringLiteral(u"切り取り(&T)") ||
            a->text() == QStringLiteral(u"削除(&D)")) {
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        }
    }
}

TEST_F(TextPaneTest, SignalsFollowTheOwnHandling)
{
    pane->setText(t(u"ab\r\ncd"));
    QSignalSpy released(pane, &TextPane::keyReleased);
    QSignalSpy mouseUp(pane, &TextPane::mouseReleased);
    QSignalSpy moved(pane, &TextPane::mouseMoved);
    QSignalSpy focused(pane, &TextPane::focusReceived);

    qsizetype caretAtRelease = -1;
    // Reads the caret inside the slot. Reading it after the key press would not tell whether the
    // move or the signal came first.
    QObject::connect(pane, &TextPane::keyReleased, pane, [&] { caretAtRelease = pane->cursorPosition(); });
    key(Qt::Key_End);
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(caretAtRelease, 2); // the move came first

    qsizetype caretAtMouseUp = -1;
    QObject::connect(pane, &TextPane::mouseReleased, pane, [&] { caretAtMouseUp = pane->selectionStart(); });
    const QPoint target = pointOf(5);
    // Finding the point left the caret at 5 already. Moving it away makes the 5 below the work of
    // the click.
    pane->setCursorPosition(0);
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, target);
    EXPECT_EQ(mouseUp.count(), 1);
    EXPECT_EQ(caretAtMouseUp, 5);

    // No button is held: the signal also reports plain movement over the pane. How many events
    // arrive is left open, hence at least one.
    QTest::mouseMove(pane->viewport(), QPoint(10, 10));
    QTest::mouseMove(pane->viewport(), QPoint(30, 12));
    EXPECT_GE(moved.count(), 1);

    // The focus has to be elsewhere first, as setting it on a widget that already has it sends no
    // event. A new widget takes no focus without a policy and while hidden.
    QWidget other(&window);
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.setFocus();
    QApplication::processEvents();
    pane->setFocus();
    QApplication::processEvents();
    EXPECT_GE(focused.count(), 1);
}

TEST_F(TextPaneTest, MouseClickDragShiftClickAndDoubleClick)
{
    pane->setText(t(u"first line\r\nsecond words here\r\nthird"));
    // Both points are taken before the first click, since measuring moves the caret.
    const QPoint onE = pointOf(14); // "second": the 'c'
    const QPoint onW = pointOf(20); // "words": the 'o'

    pane->setCursorPosition(0);
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, onE);
    EXPECT_EQ(pane->cursorPosition(), 14);

    QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::ShiftModifier, onW);
    // The click placed the anchor at 14 and the Shift click only moves the caret, to 20.
    EXPECT_EQ(pane->selectionStart(), 14);
    EXPECT_EQ(pane->selectedText(), t(u"cond w"));

    // A drag from right to left keeps its anchor at the right.
    QTest::mousePress(pane->viewport(), Qt::LeftButton, {}, onW);
    QTest::mouseMove(pane->viewport(), onE);
    // mouseMove cannot say that a button is down. This event does, in its buttons argument, and so
    // counts as part of a drag; a move itself has no button of its own, hence NoButton.
    QMouseEvent move(QEvent::MouseMove, QPointF(onE), pane->viewport()->mapToGlobal(QPointF(onE)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane->viewport(), &move);
    QTest::mouseRelease(pane->viewport(), Qt::LeftButton, {}, onE);
    // The start equals the caret here, so the anchor is the right end, 20.
    EXPECT_EQ(pane->selectionStart(), 14);
    EXPECT_EQ(pane->cursorPosition(), 14);
    EXPECT_EQ(pane->selectedText(), t(u"cond w"));

    QTest::mouseDClick(pane->viewport(), Qt::LeftButton, {}, onW);
    // The point is at 20, inside the word, and the selection grows both ways to 19 and 24. It
    // replaces the one left by the drag.
    EXPECT_EQ(pane->selectedText(), QStringLiteral("words"));

    // Below the last line: the last line, at the column of the click.
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, QPoint(1, pane->viewport()->height() - 2));
    EXPECT_EQ(pane->cursorPosition(), 31);
}

TEST_F(TextPaneTest, DragBeyondTheEdgeScrollsAndExtends)
{
    QString many;
    for (int i = 0; i < 300; ++i)
        many += QStringLiteral("row %1\r\n").arg(i);
    pane->setText(many);
    // Puts the anchor at 0, the left edge of the first row.
    QTest::mousePress(pane->viewport(), Qt::LeftButton, {}, QPoint(0, 5));
    const QPoint below(20, pane->viewport()->height() + 40);
    // The one and only move of this drag. The pointer then rests below the viewport, so the
    // scrolling seen after the wait is driven by the pane itself and not by further events.
    QMouseEvent move(QEvent::MouseMove, QPointF(below), pane->viewport()->mapToGlobal(QPointF(below)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane->viewport(), &move);
    const int first = pane->verticalScrollBar()->value();
    QTest::qWait(400);
    EXPECT_GT(pane->verticalScrollBar()->value(), first);
    QTest::mouseRelease(pane->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(pane->selectionStart(), 0);
    EXPECT_GT(pane->selectionLength(), 0);
    const int stopped = pane->verticalScrollBar()->value();
    // The release must stop that scrolling, or the view would run on with no button held.
    QTest::qWait(200);
    EXPECT_EQ(pane->verticalScrollBar()->value(), stopped);
}

TEST_F(TextPaneTest, MarksTabsAndJapaneseTakeRoom)
{
    QFont f(QStringLiteral("IPAGothic"), 12);
    // A font with Japanese glyphs, set by name so that the widths do not hang on the default font.
    pane->setFont(f);
    pane->setText(t(u"ab"));
    // The width of the "a" alone, plus any margin. With a control character after it, the caret at
    // 2 must stand further right, so the character takes room.
    const int plainB = caretX(1);
    for (const char16_t* marked : {u"a\rb", u"a\u0001b"}) {
        pane->setText(t(marked));
        EXPECT_GT(caretX(2), plainB) << "a control character shows as a mark";
        EXPECT_GT(caretX(2), caretX(1));
    }
    pane->setText(t(u"\tx\tyy\t"));
    const int origin = caretX(0);
    // A tab goes on to the next multiple of this width, whatever stands before it. So offsets 1, 3
    // and 6, each just after a tab, lie one, two and three stops from the left, although one and
    // two letters come between.
    const qreal tab = 8 * QFontMetricsF(pane->font()).averageCharWidth();
    // The caret position is a whole pixel and the stop is a fraction, so a small difference is
    // allowed.
    EXPECT_NEAR(caretX(1) - origin, tab, 1.5);
    EXPECT_NEAR(caretX(3) - origin, 2 * tab, 1.5);
    EXPECT_NEAR(caretX(6) - origin, 3 * tab, 1.5);

    // Full-width characters are drawn, wider than half-width ones.
    pane->setText(t(u"日本語"));
    const int wide = caretX(3) - caretX(0);
    pane->setText(t(u"abc"));
    EXPECT_GT(wide, caretX(3) - caretX(0));
    pane->setText(t(u"日本語"));
    pane->clearFocus();
    const QImage shot = pane->viewport()->grab().toImage();
    int ink = 0;
    // Counts pixels that are not background in the corner where the text is drawn; each comparison
    // adds 0 or 1. The focus was cleared above so that the caret does not count as ink.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
            ink += shot.pixelColor(x, y) != QColor(192, 192, 192);
    EXPECT_GT(ink, 20);
    EXPECT_EQ(shot.pixelColor(300, 150), QColor(192, 192, 192)); // the default background
}

TEST_F(TextPaneTest, ColourAndFontAreSettable)
{
    // Full blocks fill their cells, so some pixel has the exact text colour. Thin strokes might
    // show just blends from smoothing.
    pane->setText(t(u"███"));
    pane->clearFocus();
    pane->setTextColor(QColor(255, 0, 0));
    QPalette pal = pane->palette();
    // The background comes from the Base colour of the palette; the pixel checked below is far
    // from the text.
    pal.setColor(QPalette::Base, QColor(0, 0, 128));
    pane->setPalette(pal);
    const QImage shot = pane->viewport()->grab().toImage();
    bool red = false;
    for (int y = 0; y < 20 && !red; ++y)
        for (int x = 0; x < 30 && !red; ++x)
            red = shot.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
    EXPECT_EQ(shot.pixelColor(300, 150), QColor(0, 0, 128));

    pane->setText(t(u"wide text"));
    const int small = caretX(9);
    pane->setFont(QFont(pane->font().family(), 30));
    // Offset 9 is the end of the text. The same text must be measured again with the new font, not
    // with widths kept from the old one.
    EXPECT_GT(caretX(9), small * 2);
}

TEST_F(TextPaneTest, HugeSingleLine)
{
    // Nearly twenty million units with no line end: the lone CR near the end stays in the line.
    // Layout, drawing and hit tests must all cope with one enormous line.
    QString huge;
    huge.reserve(20'000'000);
    const QString piece = QStringLiteral("lorem ipsum dolor sit amet, \tconsectetur ");
    while (huge.size() + piece.size() < 20'000'000)
        huge += piece;
    huge += t(u"\rEND");
    pane->setText(huge);
    EXPECT_EQ(pane->text().size(), huge.size());
    // Draws at once instead of on the next pass of the event loop, so a failure in drawing shows
    // up at this point.
    pane->repaint();

    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(pane->cursorPosition(), huge.size());
    QScrollBar* h = pane->horizontalScrollBar();
    EXPECT_GT(h->maximum(), 1'000'000);
    EXPECT_GT(h->value(), 0);
    const QRect caret = pane->cursorRect();
    EXPECT_TRUE(pane->viewport()->rect().contains(caret.center()));
    pane->repaint();

    // A click just left of the caret hits the end of the line, not a stale place.
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, caret.center() - QPoint(3, 0));
    EXPECT_GE(pane->cursorPosition(), huge.size() - 2);
    key(Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    // END occurs only at the very end, so the selection can close with it only if the click put
    // the caret exactly there. The bound above is looser.
    EXPECT_EQ(pane->selectedText().right(3), QStringLiteral("END"));

    // Scrolling back to the middle draws and hits there too.
    h->setValue(h->maximum() / 2);
    pane->repaint();
    // The text repeats evenly, so half the scroll range lies near half the text. Wide bounds
    // suffice to catch a position that is lost or out of date.
    const qsizetype mid = pane->offsetAt(QPoint(100, 5));
    EXPECT_GT(mid, huge.size() / 4);
    EXPECT_LT(mid, huge.size() * 3 / 4);

    key(Qt::Key_Home);
    // Home goes to the start of the line, which here is the start of the whole text, and the view
    // has to follow it back.
    EXPECT_EQ(pane->cursorPosition(), 0);
    EXPECT_EQ(h->value(), 0);
    key(Qt::Key_Delete);
    EXPECT_EQ(pane->text().size(), huge.size() - 1);
}

} // namespace

namespace {

// Each row is six digits and a CR LF, 8 units, so line n starts at 8 * n. The checks below turn
// offsets into lines with that.
TEST_F(TextPaneTest, ManyLinesPageKeysAndWheel)
{
    QString many;
    const int count = 200'000;
    for (int i = 0; i < count; ++i)
        many += QStringLiteral("%1\r\n").arg(i, 6, 10, QLatin1Char('0'));
    pane->setText(many); // ends in CR LF: an empty last line follows
    QScrollBar* v = pane->verticalScrollBar();
    // The vertical bar counts lines, not pixels: its maximum is the number of lines less those
    // that fit in the window.
    EXPECT_GE(v->maximum(), count - 40);

    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(pane->cursorPosition(), many.size());
    EXPECT_EQ(v->value(), v->maximum());
    EXPECT_TRUE(pane->viewport()->rect().contains(pane->cursorRect().center()));

    // A page up moves the caret and the view by the same number of lines.
    const int before = v->value();
    key(Qt::Key_PageUp);
    // The page size depends on the window and font, so it is taken from the scroll bar and the
    // caret is held against it.
    const int page = before - v->value();
    EXPECT_GT(page, 5);
    EXPECT_EQ(pane->cursorPosition(), many.size() - qsizetype(page) * 8);
    key(Qt::Key_PageDown, Qt::ShiftModifier);
    // Going down again ends where the page up began, so the selection is exactly one page of
    // 8-unit rows.
    EXPECT_EQ(pane->selectedText().size(), qsizetype(page) * 8);

    // A click lands on the line drawn under the pointer.
    key(Qt::Key_Home, Qt::ControlModifier);
    v->setValue(123'456);
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, QPoint(1, 2));
    EXPECT_EQ(pane->cursorPosition(), 123'456 * 8);
    EXPECT_EQ(pane->text().mid(pane->cursorPosition(), 6), QStringLiteral("123456"));

    // One notch of an ordinary wheel is 120; a negative value turns it towards the user and moves
    // the view down.
    QWheelEvent wheel(QPointF(50, 50), pane->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane->viewport(), &wheel);
    EXPECT_GT(v->value(), 123'456);
    EXPECT_EQ(pane->cursorPosition(), 123'456 * 8); // scrolling leaves the caret alone
}

} // namespace
