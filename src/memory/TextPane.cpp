/*
 * Shows a text in a scrolling pane with caret, selection, deletion, paste and undo, while typed
 * characters are dropped. Caret and anchor are offsets into text_; index_ maps offsets to lines,
 * and layout_ maps lines to widths and draws them. Keys and mouse end in moveCaret, which scrolls,
 * repaints and tells screen readers, or in replaceRange, which changes the text. After a change
 * index_ must be brought up to date before layout_ is reset, since layout_ works from both text_
 * and index_.
 */
#include "memory/TextPane.h"

#include "memory/textpane/CaretRules.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <climits>
#include <cmath>

namespace {

constexpr int kMargin = 2; // left of the text, as a classic edit box leaves
constexpr int kCaretWidth = 1;
// Milliseconds between scroll steps while a drag is held outside the pane.
constexpr int kAutoScrollInterval = 50;

// Rounds up so that the last part of a pixel can be reached: 12.2 gives 13. Content that fits
// gives a negative value and so 0, and the upper limit leaves room for adding to a bar's value
// without overflow.
int toScrollRange(qreal v)
{
    return int(std::clamp<qreal>(std::ceil(v), 0, INT_MAX / 2));
}

} // namespace

TextPane::TextPane(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    // Nothing typed is kept, so there is nothing for an input method to compose.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAccessibleName(QStringLiteral(u"表示内容"));
    // Mouse tracking makes move events come with no button held, so mouseMoved is emitted for the
    // bare pointer too.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);

    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(192, 192, 192));
    setPalette(pal);

    layout_.setFont(font());
    // Later calls to layout_ pass neither text nor index; it works from the two objects given
    // here.
    layout_.reset(&text_, &index_);
    updateColors();

    connect(&blinkTimer_, &QTimer::timeout, this, [this] {
        caretOn_ = !caretOn_;
        viewport()->update(cursorRect().adjusted(-1, 0, 1, 0));
    });
    autoScrollTimer_.setInterval(kAutoScrollInterval);
    connect(&autoScrollTimer_, &QTimer::timeout, this, &TextPane::autoScroll);
    updateScrollBars();
}

TextPane::~TextPane() = default;

void TextPane::setText(const QString& text)
{
    // The former text, anchor and caret are kept so that screen readers are told of the change
    // only at the end, when the pane is consistent again.
    const QString old = text_;
    const qsizetype oldAnchor = anchor_, oldCaret = caret_;
    text_ = text;
    index_.build(text_);
    anchor_ = caret_ = 0;
    // The recorded edits hold offsets into the former text and would damage the new one.
    undo_.clear();
    // A drag still going on would otherwise extend a selection in the new text at the next timer
    // tick.
    dragging_ = false;
    autoScrollTimer_.stop();
    textChanged();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    announceText(0, old, text_);
    announceCaret(oldAnchor, oldCaret);
}

void TextPane::announceText(qsizetype pos, const QString& removed, const QString& inserted)
{
    if (removed.isEmpty() && inserted.isEmpty())
        return;
    QAccessibleTextUpdateEvent ev(this, int(pos), removed, inserted);
    QAccessible::updateAccessibility(&ev);
}

// A selection event is sent also when a selection has just gone. Going from 3..8 to a bare caret
// at 8 sends a selection event but no cursor event, because the caret itself did not move.
void TextPane::announceCaret(qsizetype oldAnchor, qsizetype oldCaret)
{
    const bool hadSelection = oldAnchor != oldCaret;
    if ((hadSelection || hasSelectedText()) && (oldAnchor != anchor_ || oldCaret != caret_)) {
        QAccessibleTextSelectionEvent ev(this, int(selectionStart()), int(selectionStart() + selectionLength()));
        ev.setCursorPosition(int(caret_));
        QAccessible::updateAccessibility(&ev);
    }
    if (oldCaret != caret_) {
        QAccessibleTextCursorEvent ev(this, int(caret_));
        QAccessible::updateAccessibility(&ev);
    }
}

// Expects text_, index_ and caret_ to hold their new values. The longest line's width is only an
// estimate here, until updateScrollBars finds that the layout knows the exact one. The bars get
// their ranges before the caret is scrolled into view, since a bar clamps its value to its range.
void TextPane::textChanged()
{
    layout_.reset(&text_, &index_);
    longestLine_ = index_.longestLine();
    longestWidth_ = layout_.estimateWidth(longestLine_);
    column_ = -1;
    updateScrollBars();
    ensureCaretVisible();
    restartBlink();
    viewport()->update();
}

// A negative length selects backwards: start 8 with length -3 puts the anchor at 8 and the caret
// at 5, each snapped by CaretRules.
void TextPane::setSelection(qsizetype start, qsizetype length)
{
    const QStringView t(text_);
    const qsizetype a = CaretRules::snap(t, start, false);
    const qsizetype b = CaretRules::snap(t, start + length, length >= 0);
    anchor_ = a;
    moveCaret(b, true);
}

void TextPane::setCursorPosition(qsizetype pos)
{
    moveCaret(CaretRules::snap(QStringView(text_), pos, false), false);
}

void TextPane::selectAll()
{
    anchor_ = 0;
    moveCaret(text_.size(), true);
}

// The repaint and the new mark colour follow from the palette change, in changeEvent.
void TextPane::setTextColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
}

QColor TextPane::textColor() const
{
    return palette().color(QPalette::Text);
}

// The vertical bar counts lines, the horizontal one pixels.
qsizetype TextPane::firstVisibleLine() const
{
    return verticalScrollBar()->value();
}

// Counts whole lines only: a height of 100 with lines of 16 gives 6. At least 1, so that paging
// still moves in a very low pane.
int TextPane::visibleLines() const
{
    return std::max(1, int(viewport()->height() / layout_.lineHeight()));
}

qreal TextPane::contentWidth() const
{
    return std::max(layout_.measuredWidth(), longestWidth_);
}

// In viewport coordinates. A caret scrolled out of view gets a rectangle outside the viewport,
// with a negative y when its line is above the first visible one.
QRect TextPane::cursorRect()
{
    const qsizetype line = index_.lineOf(caret_);
    const qreal x = kMargin + layout_.xOf(line, caret_) - horizontalScrollBar()->value();
    const qreal y = qreal(line - firstVisibleLine()) * layout_.lineHeight();
    return QRect(int(std::floor(x)), int(y), kCaretWidth, int(layout_.lineHeight()));
}

QRect TextPane::characterRect(qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, text_.size());
    const qsizetype line = index_.lineOf(offset);
    const qsizetype end = index_.lineEnd(line);
    const qreal x0 = layout_.xOf(line, std::min(offset, end));
    // The next offset is held to the line's end so that the rectangle stays on its line. At the
    // end itself there is no character to measure, and the width of a space stands in.
    const qreal x1 = offset < end ? layout_.xOf(line, std::min(CaretRules::next(QStringView(text_), offset), end))
                                  : x0 + std::max<qreal>(1, layout_.spaceWidth());
    const qreal left = kMargin + x0 - horizontalScrollBar()->value();
    const qreal y = qreal(line - firstVisibleLine()) * layout_.lineHeight();
    return QRect(int(std::floor(left)), int(y), std::max(1, int(std::ceil(x1 - x0))), int(layout_.lineHeight()));
}

qsizetype TextPane::characterAt(const QPoint& p)
{
    if (!viewport()->rect().contains(p))
        return -1;
    const qsizetype row = qsizetype(p.y() / layout_.lineHeight());
    const qsizetype line = firstVisibleLine() + row;
    if (line >= index_.lineCount())
        return -1;
    qsizetype off = offsetAt(p);
    // offsetAt gives the nearest caret stop; the character under the point may be the one before.
    if (off > index_.lineStart(line) && p.x() < characterRect(off).left())
        off = CaretRules::previous(QStringView(text_), off);
    // Turns away the blank area to the right of a short line, where the nearest caret stop is
    // still the line's end.
    if (off >= text_.size() || !characterRect(off).contains(p))
        return -1;
    return off;
}

qsizetype TextPane::offsetAt(const QPoint& p)
{
    // A cast truncates towards zero, so points above the viewport are counted apart: with lines of
    // 16, y -5 is row -1 and y -20 is row -2.
    const qsizetype row = p.y() < 0 ? -1 - qsizetype(-p.y() / layout_.lineHeight()) : qsizetype(p.y() / layout_.lineHeight());
    // Points beyond the text fall on its first or last line, which drags outside the pane rely on.
    // The index must count at least one line, even for an empty text, or the clamp has no valid
    // range.
    const qsizetype line = std::clamp<qsizetype>(firstVisibleLine() + row, 0, index_.lineCount() - 1);
    const qreal x = p.x() - kMargin + horizontalScrollBar()->value();
    const qsizetype off = std::clamp(layout_.offsetAt(line, x), index_.lineStart(line), index_.lineEnd(line));
    return CaretRules::snap(QStringView(text_), off, false);
}

// With extend the anchor stays and the selection runs from it to the caret; without, the anchor
// follows and the selection is gone. keepColumn is for vertical moves, which still need column_
// afterwards.
void TextPane::moveCaret(qsizetype pos, bool extend, bool keepColumn)
{
    const qsizetype oldAnchor = anchor_, oldCaret = caret_;
    caret_ = std::clamp<qsizetype>(pos, 0, text_.size());
    if (!extend)
        anchor_ = caret_;
    if (!keepColumn)
        column_ = -1;
    ensureCaretVisible();
    restartBlink();
    viewport()->update();
    announceCaret(oldAnchor, oldCaret);
}

void TextPane::moveVertically(qsizetype lines, bool extend)
{
    const qsizetype line = index_.lineOf(caret_);
    const qsizetype target = std::clamp<qsizetype>(line + lines, 0, index_.lineCount() - 1);
    if (column_ < 0)
        column_ = layout_.xOf(line, caret_);
    qsizetype pos = caret_;
    if (target != line) {
        pos = std::clamp(layout_.offsetAt(target, column_), index_.lineStart(target), index_.lineEnd(target));
        pos = CaretRules::snap(QStringView(text_), pos, false);
    }
    moveCaret(pos, extend, true);
}

void TextPane::ensureVisible(qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, text_.size());
    const qsizetype line = index_.lineOf(offset);
    const qsizetype first = firstVisibleLine();
    const int lines = visibleLines();
    if (line < first)
        verticalScrollBar()->setValue(int(line));
    else if (line >= first + lines)
        verticalScrollBar()->setValue(int(line - lines + 1));

    const qreal x = layout_.xOf(line, offset);
    // The caret may stand in a part of a long line not measured yet.
    if (x > contentWidth())
        longestWidth_ = x;
    // The range has to grow before the value is set below, or the bar would cut the value to its
    // old maximum.
    if (contentWidth() != shownExtent_)
        updateScrollBars();
    QScrollBar* h = horizontalScrollBar();
    const int room = std::max(1, viewport()->width() - kMargin - kCaretWidth);
    // Leaves a third of the width as context beyond the caret instead of putting it at the edge.
    // With room 300 and the bar at 0, an x of 500 scrolls to 300, so the caret stands at 200.
    if (x < h->value())
        h->setValue(toScrollRange(x - room / 3));
    else if (x > h->value() + room)
        h->setValue(toScrollRange(x - room + room / 3));
}

void TextPane::updateScrollBars()
{
    qreal exact = 0;
    if (layout_.knownWidth(longestLine_, exact))
        longestWidth_ = exact;
    const int lines = visibleLines();
    QScrollBar* v = verticalScrollBar();
    // The last page fills the pane: 100 lines with 30 visible give a maximum of 70.
    v->setRange(0, toScrollRange(qreal(index_.lineCount() - lines)));
    v->setPageStep(lines);
    v->setSingleStep(1);
    // Remembers the width that the range was made for, so that ensureVisible and paintEvent can
    // tell when it is out of date.
    shownExtent_ = contentWidth();
    QScrollBar* h = horizontalScrollBar();
    const int width = viewport()->width();
    h->setRange(0, toScrollRange(shownExtent_ + kMargin + kCaretWidth + 1 - width));
    h->setPageStep(std::max(1, width));
    h->setSingleStep(std::max(1, int(layout_.tabWidth() / 8)));
}

void TextPane::updateColors()
{
    const QColor fg = palette().color(QPalette::Text);
    const QColor bg = palette().color(QPalette::Base);
    // Halfway between text and background: black on the grey of 192 gives 96.
    layout_.setMarkColor(QColor((fg.red() + bg.red()) / 2, (fg.green() + bg.green()) / 2, (fg.blue() + bg.blue()) / 2));
}

// The caret is lit at once, so it stays visible while it moves. The flash time covers a whole
// on-and-off cycle, hence half of it for each phase: 1000 gives 500 ms. A time of 0 or less leaves
// the caret lit without blinking.
void TextPane::restartBlink()
{
    caretOn_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        blinkTimer_.start(flash / 2);
    else
        blinkTimer_.stop();
}

void TextPane::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    const qreal lh = layout_.lineHeight();
    const int hs = horizontalScrollBar()->value();
    const int width = viewport()->width();
    PaneLayout::Colors colors;
    colors.text = palette().color(QPalette::Text);
    colors.highlight = palette().color(QPalette::Highlight);
    colors.highlightedText = palette().color(QPalette::HighlightedText);
    const qsizetype selStart = selectionStart(), selEnd = selStart + selectionLength();

    const QRect r = e->rect();
    const qsizetype first = firstVisibleLine();
    // Only lines touched by the exposed rectangle are drawn; below the end of the text bottom is
    // less than top and the loop does not run.
    const qsizetype top = first + qsizetype(std::max(0, r.top()) / lh);
    const qsizetype bottom = std::min(index_.lineCount() - 1, first + qsizetype(r.bottom() / lh));
    for (qsizetype line = top; line <= bottom; ++line) {
        const qreal y = qreal(line - first) * lh;
        // The line starts at kMargin - hs in the viewport, so its visible part begins at hs -
        // kMargin: scrolled by 100, it starts at -98 and is seen from 98 on.
        layout_.paintLine(p, line, QPointF(kMargin - hs, y), hs - kMargin, hs - kMargin + width, selStart, selEnd,
                          colors);
    }
    if (hasFocus() && caretOn_)
        p.fillRect(cursorRect(), colors.text);

    // Lines measured while drawing may widen the content.
    if (contentWidth() > shownExtent_ && !rangeUpdateQueued_) {
        // The range is changed from the event loop, not while painting, as it may scroll and
        // repaint the pane. The flag keeps one update pending however many paints come before it
        // runs.
        rangeUpdateQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            rangeUpdateQueued_ = false;
            updateScrollBars();
        });
    }
}

void TextPane::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

void TextPane::scrollContentsBy(int, int)
{
    // Text and caret are placed from the bars' values at each paint, so a repaint is all that
    // scrolling needs.
    viewport()->update();
}

void TextPane::setVisible(bool visible)
{
    // Asked before the base call, because hiding can move the focus.
    const bool hadFocus = window()->focusWidget() == this;
    QAbstractScrollArea::setVisible(visible);
    QWidget* const holder = parentWidget(); // the view pane around us, which takes no keys
    if (!visible && hadFocus) {
        // Qt moves the focus off a widget being hidden only to another that takes focus, and
        // the view has none: the hidden pane went on taking every key (caret moves, Delete)
        // while a picture was shown. The focus goes to the pane around it instead, not to
        // nothing, so that a menu bar opened from the keyboard gives it back there, and from
        // there the pane takes it back when shown.
        refocusWhenShown_ = true;
        // If Qt has already given the focus to another widget, it stays there.
        if (window()->focusWidget() == this) {
            if (holder)
                holder->setFocus(Qt::OtherFocusReason);
            else
                clearFocus();
        }
    } else if (visible && refocusWhenShown_) {
        refocusWhenShown_ = false;
        // The focus is taken back only if it is still where hiding left it; a widget chosen by the
        // user meanwhile keeps it.
        QWidget* const now = window()->focusWidget();
        if (!now || now == holder)
            setFocus(Qt::OtherFocusReason);
    }
}

bool TextPane::event(QEvent* e)
{
    // A hidden pane takes no keys, whoever sends them.
    if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && isHidden()) {
        e->ignore();
        return false;
    }
    // Tab is a typed character here, not a move to the next control.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            // Called directly because QWidget's own event handling would use Tab to move the
            // focus.
            keyPressEvent(k);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void TextPane::keyPressEvent(QKeyEvent* e)
{
    // Qt offers an ignored key to the parent widget, which is how the main window gets the keys
    // that handleKey turns down.
    if (handleKey(e))
        e->accept();
    else
        e->ignore();
}

bool TextPane::handleKey(QKeyEvent* e)
{
    // Without the keypad flag, the arrows and Delete of the numeric keypad work like the others.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool plain = !(mods & ~(Qt::ShiftModifier | Qt::ControlModifier));
    const QStringView t(text_);
    if (plain) {
        const qsizetype line = index_.lineOf(caret_);
        switch (e->key()) {
        // Without Shift or Ctrl a selection collapses to the side of the arrow: from 3..8, Left
        // goes to 3 and Right to 8.
        case Qt::Key_Left:
            if (ctrl)
                moveCaret(CaretRules::previousWord(t, caret_), shift);
            else if (hasSelectedText() && !shift)
                moveCaret(selectionStart(), false);
            else
                moveCaret(CaretRules::previous(t, caret_), shift);
            return true;
        case Qt::Key_Right:
            if (ctrl)
                moveCaret(CaretRules::nextWord(t, caret_), shift);
            else if (hasSelectedText() && !shift)
                moveCaret(selectionStart() + selectionLength(), false);
            else
                moveCaret(CaretRules::next(t, caret_), shift);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (!ctrl)
                moveVertically(e->key() == Qt::Key_Up ? -1 : 1, shift);
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            const int page = visibleLines();
            const int dir = e->key() == Qt::Key_PageUp ? -1 : 1;
            // The view scrolls by as many lines as the caret then moves, so away from the ends of
            // the text the caret keeps its height in the pane.
            verticalScrollBar()->setValue(verticalScrollBar()->value() + dir * page);
            moveVertically(dir * page, shift);
            return true;
        }
        case Qt::Key_Home:
            moveCaret(ctrl ? 0 : index_.lineStart(line), shift);
            return true;
        case Qt::Key_End:
            moveCaret(ctrl ? text_.size() : index_.lineEnd(line), shift);
            return true;
        case Qt::Key_A:
            if (ctrl && !shift) {
                selectAll();
                return true;
            }
            break;
        case Qt::Key_C:
            // Copying belongs to the main window's menu shortcut.
            if (ctrl && !shift)
                return false;
            break;
        case Qt::Key_Delete:
            if (mods == Qt::NoModifier) {
                if (hasSelectedText())
                    deleteSelection();
                else if (caret_ < text_.size())
                    replaceRange(caret_, CaretRules::next(t, caret_) - caret_, QString(), true);
                return true;
            }
            // Shift+Del is the main window's; other combinations do nothing here.
            return !(mods == Qt::ShiftModifier);
        case Qt::Key_Escape:
            return false;
        default:
            break;
        }
    }
    // Typed characters and control combinations are thrown away.
    if (ctrl || !e->text().isEmpty())
        return true;
    // These keys are swallowed even when their event carries no text. Other textless keys, such as
    // function keys, go on to the parent.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Insert:
        return true;
    default:
        return false;
    }
}

void TextPane::keyReleaseEvent(QKeyEvent* e)
{
    QAbstractScrollArea::keyReleaseEvent(e);
    emit keyReleased();
}

void TextPane::mousePressEvent(QMouseEvent* e)
{
    // Other buttons leave the caret alone, so a right click keeps the selection that the context
    // menu works on.
    if (e->button() == Qt::LeftButton) {
        dragging_ = true;
        dragPos_ = e->position().toPoint();
        moveCaret(offsetAt(dragPos_), e->modifiers() & Qt::ShiftModifier);
    }
    e->accept();
}

void TextPane::mouseMoveEvent(QMouseEvent* e)
{
    if (dragging_ && (e->buttons() & Qt::LeftButton)) {
        // Kept for autoScroll, which needs the position while the pointer rests outside and sends
        // no more moves.
        dragPos_ = e->position().toPoint();
        moveCaret(offsetAt(dragPos_), true);
        if (viewport()->rect().contains(dragPos_))
            autoScrollTimer_.stop();
        else if (!autoScrollTimer_.isActive())
            autoScrollTimer_.start();
    }
    e->accept();
    emit mouseMoved();
}

void TextPane::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        dragging_ = false;
        autoScrollTimer_.stop();
    }
    e->accept();
    emit mouseReleased();
}

void TextPane::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->accept();
        return;
    }
    const auto word = CaretRules::wordAt(QStringView(text_), offsetAt(e->position().toPoint()));
    // With dragging_ off, moving the pointer with the button still held leaves the word selected.
    dragging_ = false;
    anchor_ = word.first;
    moveCaret(word.second, true);
    e->accept();
}

// Runs on the timer while a drag is held outside. With lines of 16, a pointer 40 pixels below
// scrolls 1 + 40 / 16 = 3 lines a tick; sideways it goes by its distance, but at least one single
// step. The caret is moved last, so that its offset is taken from the scrolled view.
void TextPane::autoScroll()
{
    if (!dragging_) {
        autoScrollTimer_.stop();
        return;
    }
    const QRect vr = viewport()->rect();
    const int lh = int(layout_.lineHeight());
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    // Farther out scrolls faster.
    if (dragPos_.y() < vr.top())
        v->setValue(v->value() - 1 - (vr.top() - dragPos_.y()) / std::max(lh, 1));
    else if (dragPos_.y() > vr.bottom())
        v->setValue(v->value() + 1 + (dragPos_.y() - vr.bottom()) / std::max(lh, 1));
    if (dragPos_.x() < vr.left())
        h->setValue(h->value() - std::max(h->singleStep(), vr.left() - dragPos_.x()));
    else if (dragPos_.x() > vr.right())
        h->setValue(h->value() + std::max(h->singleStep(), dragPos_.x() - vr.right()));
    moveCaret(offsetAt(dragPos_), true);
}

// The entries are enabled by the state at this moment, so the menu has to be built anew each time
// it is opened.
QMenu* TextPane::createContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const bool sel = hasSelectedText();
    QAction* a = menu->addAction(QStringLiteral(u"元に戻す(&U)"), this, &TextPane::undo);
    a->setEnabled(canUndo());
    menu->addSeparator();
    menu->addAction(QStringLiteral(u"切り取り(&T)"), this, &TextPane::cut)->setEnabled(sel);
    menu->addAction(QStringLiteral(u"コピー(&C)"), this, &TextPane::copy)->setEnabled(sel);
    const QClipboard* cb = QGuiApplication::clipboard();
    menu->addAction(QStringLiteral(u"貼り付け(&P)"), this, &TextPane::paste)->setEnabled(cb && !cb->text().isEmpty());
    menu->addAction(QStringLiteral(u"削除(&D)"), this, &TextPane::deleteSelection)->setEnabled(sel);
    menu->addSeparator();
    menu->addAction(QStringLiteral(u"すべて選択(&A)"), this, &TextPane::selectAll)->setEnabled(!text_.isEmpty());
    return menu;
}

void TextPane::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createContextMenu(this);
    menu->exec(e->globalPos());
    delete menu;
    e->accept();
}

// pos and length must lie within the text. The caret ends up after the inserted text with nothing
// selected: replacing 2 characters at 5 by 3 puts it at 8.
void TextPane::replaceRange(qsizetype pos, qsizetype length, const QString& with, bool recordUndo)
{
    if (length == 0 && with.isEmpty())
        return;
    const qsizetype oldAnchor = anchor_, oldCaret = caret_;
    const QString removed = text_.mid(pos, length);
    if (recordUndo)
        undo_.push_back({pos, removed, with});
    text_.replace(pos, length, with);
    // The index is given the new text with the old and new lengths of the changed part, so this
    // comes after the replacement and before textChanged, which reads the index.
    index_.replace(QStringView(text_), pos, length, with.size());
    anchor_ = caret_ = pos + with.size();
    textChanged();
    announceText(pos, removed, with);
    announceCaret(oldAnchor, oldCaret);
}

void TextPane::undo()
{
    if (undo_.empty())
        return;
    const Edit e = std::move(undo_.back());
    undo_.pop_back();
    // Edits are taken back last first, so each offset fits the text it meets. After "xyz" was
    // pasted over "ab" at 5, the 3 characters there become "ab" again and 5..7 is selected.
    // Nothing is recorded, or the next undo would only bring the edit back.
    replaceRange(e.pos, e.inserted.size(), e.removed, false);
    // The restored text comes back selected.
    const qsizetype oldAnchor = anchor_, oldCaret = caret_;
    anchor_ = e.pos;
    caret_ = e.pos + e.removed.size();
    announceCaret(oldAnchor, oldCaret);
    ensureCaretVisible();
    viewport()->update();
}

void TextPane::cut()
{
    if (!hasSelectedText())
        return;
    copy();
    deleteSelection();
}

void TextPane::copy()
{
    if (hasSelectedText())
        QGuiApplication::clipboard()->setText(selectedText());
}

void TextPane::paste()
{
    const QString t = QGuiApplication::clipboard()->text();
    // With no selection the start is the caret and the length 0, so the text is inserted there.
    if (!t.isEmpty())
        replaceRange(selectionStart(), selectionLength(), t, true);
}

void TextPane::deleteSelection()
{
    if (hasSelectedText())
        replaceRange(selectionStart(), selectionLength(), QString(), true);
}

void TextPane::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    // The base call comes first; restartBlink starts the timer only when the pane has the focus.
    restartBlink();
    viewport()->update();
    emit focusReceived();
}

void TextPane::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    blinkTimer_.stop();
    caretOn_ = false;
    viewport()->update();
}

void TextPane::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        layout_.setFont(font());
        longestWidth_ = layout_.estimateWidth(longestLine_);
        // column_ is a distance in pixels of the former font and means nothing in the new one.
        column_ = -1;
        updateScrollBars();
        viewport()->update();
    } else if (e->type() == QEvent::PaletteChange) {
        updateColors();
        viewport()->update();
    }
}

void TextPane::inputMethodEvent(QInputMethodEvent* e)
{
    // Composed text is typed text: thrown away.
    e->accept();
}
