/*
 * Answers a screen reader's questions about a TextPane and passes its caret, selection and scroll
 * requests on to that pane. The object keeps no text, caret or selection of its own, so each
 * answer is read from the pane at the time of the call. Text by character, word or line goes
 * through unitAt, which finds the unit around an offset; the at, before and after queries differ
 * only in which offset they hand it. Geometry is converted between viewport and screen coordinates
 * on the way.
 */
#include "memory/TextPaneAccessible.h"

#include "memory/TextPane.h"
#include "memory/textpane/CaretRules.h"

#include <QWidget>

#include <algorithm>

// The role names the kind of control; state() is what reports that it cannot be edited.
AccessibleTextPane::AccessibleTextPane(TextPane* pane)
    : QAccessibleWidget(pane, QAccessible::EditableText)
{
}

TextPane* AccessibleTextPane::pane() const
{
    // The unchecked cast holds because the constructor accepts nothing but a TextPane.
    return static_cast<TextPane*>(widget());
}

QAccessible::State AccessibleTextPane::state() const
{
    // Starting from the base state keeps what Qt reports for any widget, such as focus and
    // visibility.
    QAccessible::State s = QAccessibleWidget::state();
    // The keys and the context menu edit only what is shown, never the memory: read only.
    s.readOnly = true;
    s.editable = false;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

void* AccessibleTextPane::interface_cast(QAccessible::InterfaceType t)
{
    // The result is a void pointer, so the conversion to the text base must happen here: with two
    // base classes that base need not lie at the address of this.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

void AccessibleTextPane::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !pane()->hasSelectedText())
        return;
    *startOffset = int(pane()->selectionStart());
    *endOffset = int(pane()->selectionStart() + pane()->selectionLength());
}

int AccessibleTextPane::selectionCount() const
{
    return pane()->hasSelectedText() ? 1 : 0;
}

void AccessibleTextPane::addSelection(int startOffset, int endOffset)
{
    // One selection only: a new one replaces it.
    setSelection(0, startOffset, endOffset);
}

void AccessibleTextPane::removeSelection(int selectionIndex)
{
    // Relies on setCursorPosition dropping the selection even when the caret does not move.
    if (selectionIndex == 0 && pane()->hasSelectedText())
        pane()->setCursorPosition(pane()->cursorPosition());
}

void AccessibleTextPane::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // Widened before subtracting so that extreme int offsets cannot overflow. Start 8 and end 3
    // give length -5, which leaves the caret at 3.
    if (selectionIndex == 0)
        pane()->setSelection(startOffset, qsizetype(endOffset) - startOffset);
}

int AccessibleTextPane::cursorPosition() const
{
    return int(pane()->cursorPosition());
}

void AccessibleTextPane::setCursorPosition(int position)
{
    pane()->setCursorPosition(position);
}

QString AccessibleTextPane::text(int startOffset, int endOffset) const
{
    const QString& t = pane()->text();
    const qsizetype a = std::clamp<qsizetype>(startOffset, 0, t.size());
    // A negative end means the end of the text, and an end before the start gives an empty range:
    // with 10 characters, (7, -1) reads 7 to 10 and (4, 2) reads nothing.
    const qsizetype b = endOffset < 0 ? t.size() : std::clamp<qsizetype>(endOffset, a, t.size());
    return t.mid(a, b - a);
}

int AccessibleTextPane::characterCount() const
{
    return int(pane()->text().size());
}

bool AccessibleTextPane::unitAt(int offset, QAccessible::TextBoundaryType type, int& start, int& end) const
{
    const QString& t = pane()->text();
    // The view owns no characters; the reference t keeps the returned string alive for it.
    const QStringView v(t);
    const qsizetype n = t.size();
    const qsizetype o = std::clamp<qsizetype>(offset, 0, n);
    switch (type) {
    case QAccessible::CharBoundary: {
        // A CR LF and a surrogate pair are one character, as for the caret.
        const qsizetype a = CaretRules::snap(v, o, false);
        start = int(a);
        // At the end of the text there is no next character, so the unit is empty.
        end = int(a < n ? CaretRules::next(v, a) : a);
        return true;
    }
    case QAccessible::WordBoundary: {
        const auto w = CaretRules::wordAt(v, o);
        if (w.first == w.second) {
            // On a line break: the break itself.
            start = int(w.first);
            end = int(w.first < n ? CaretRules::next(v, w.first) : w.first);
        } else {
            start = int(w.first);
            end = int(w.second);
        }
        return true;
    }
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary: {
        // Nothing wraps: a line is a paragraph, with its break.
        const LineIndex& lines = pane()->lines();
        const qsizetype line = lines.lineOf(o);
        start = int(lines.lineStart(line));
        // In "ab", CR LF, "cd" the lines start at 0 and 4: offset 1 gives 0 to 4, offset 5 gives 4
        // to 6. The last line has no successor and ends with the text.
        end = int(line + 1 < lines.lineCount() ? lines.lineStart(line + 1) : n);
        return true;
    }
    case QAccessible::NoBoundary:
        start = 0;
        end = int(n);
        return true;
    // Sentence boundaries end up here; start and end stay untouched and the callers turn to Qt's
    // implementation.
    default:
        return false;
    }
}

QString AccessibleTextPane::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const
{
    int a = 0, b = 0;
    if (!unitAt(offset, boundaryType, a, b))
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    *startOffset = a;
    *endOffset = b;
    return text(a, b);
}

QString AccessibleTextPane::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                             int* endOffset) const
{
    int a = 0, b = 0;
    if (!unitAt(offset, boundaryType, a, b))
        return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset, endOffset);
    *startOffset = *endOffset = -1;
    if (a == 0)
        return QString();
    // The unit before is the one holding the character just left of this one. The type was
    // accepted above, so this call cannot fail.
    unitAt(a - 1, boundaryType, a, b);
    *startOffset = a;
    *endOffset = b;
    return text(a, b);
}

QString AccessibleTextPane::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                            int* endOffset) const
{
    int a = 0, b = 0;
    if (!unitAt(offset, boundaryType, a, b))
        return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset);
    *startOffset = *endOffset = -1;
    if (b >= characterCount())
        return QString();
    // The end is exclusive, so b is already the first offset of the following unit.
    unitAt(b, boundaryType, a, b);
    *startOffset = a;
    *endOffset = b;
    return text(a, b);
}

QRect AccessibleTextPane::characterRect(int offset) const
{
    // The offset just past the last character is let through, since the caret can stand there.
    if (offset < 0 || offset > characterCount())
        return QRect();
    const QRect r = pane()->characterRect(offset);
    QWidget* vp = pane()->viewport();
    return QRect(vp->mapToGlobal(r.topLeft()), r.size());
}

int AccessibleTextPane::offsetAtPoint(const QPoint& point) const
{
    QWidget* vp = pane()->viewport();
    // A point over no character stays -1.
    return int(pane()->characterAt(vp->mapFromGlobal(point)));
}

void AccessibleTextPane::scrollToSubstring(int startIndex, int endIndex)
{
    // The end first, so that the start wins where both do not fit.
    pane()->ensureVisible(endIndex);
    pane()->ensureVisible(startIndex);
}

QString AccessibleTextPane::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One font and colour for the whole text.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

QAccessibleInterface* TextPaneAccessible(QObject* object)
{
    // A null object also ends in nullptr, as qobject_cast passes null through.
    if (auto* p = qobject_cast<TextPane*>(object))
        return new AccessibleTextPane(p);
    return nullptr;
}
