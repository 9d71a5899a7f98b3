#pragma once

#include "memory/textpane/LineIndex.h"
#include "memory/textpane/PaneLayout.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <vector>

class QMenu;

// Text1: a read-mostly multi-line text view that keeps its text exactly. LF and CR LF end a
// line (LineBreaks); a lone CR is a character of its line, shown as a mark. Offsets are in
// the exact text (a CR LF counts two). Typed characters are thrown away; the Delete key and the
// pane's context menu edit the text on screen only.
class TextPane : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TextPane(QWidget* parent = nullptr);
    ~TextPane() override;

    // Caret at the start, nothing selected, scrolled to the top.
    void setText(const QString& text);
    QString text() const { return text_; }

    // The smaller end of the selection (the caret when nothing is selected).
    qsizetype selectionStart() const { return std::min(anchor_, caret_); }
    qsizetype selectionLength() const { return std::abs(caret_ - anchor_); }
    qsizetype cursorPosition() const { return caret_; }
    bool hasSelectedText() const { return caret_ != anchor_; }
    QString selectedText() const { return text_.mid(selectionStart(), selectionLength()); }
    // The selection runs from start to start + length, the caret at its far end (a negative
    // length puts the caret left of start). Ends are clamped to the text and kept off the
    // middle of a CR LF.
    void setSelection(qsizetype start, qsizetype length);
    void setCursorPosition(qsizetype pos);
    void selectAll();

    void setTextColor(const QColor& color);
    QColor textColor() const;

    // Where the caret is drawn, in viewport coordinates.
    QRect cursorRect();
    // The caret stop nearest to a point of the viewport.
    qsizetype offsetAt(const QPoint& viewportPos);
    // The box of the character at offset, in viewport coordinates (a line break gets a
    // space's width at the end of its line). For magnifiers and screen readers.
    QRect characterRect(qsizetype offset);
    // The character under a point of the viewport, or -1 off the viewport or past a line.
    qsizetype characterAt(const QPoint& viewportPos);
    // Scrolls offset into view; caret and selection stay.
    void ensureVisible(qsizetype offset);
    const LineIndex& lines() const { return index_; }

    // On-screen edits (the context menu and the Delete key use these).
    bool canUndo() const { return !undo_.empty(); }
    void undo();
    void cut();
    void copy();
    void paste();
    void deleteSelection();
    // The pane's own context menu; the caller owns it.
    QMenu* createContextMenu(QWidget* parent = nullptr);

    // Hidden, the pane gives the keyboard focus to its parent, as Qt would leave it on the
    // hidden pane when no other widget takes focus, and takes it back when shown again.
    // Text and selection stay.
    void setVisible(bool visible) override;

Q_SIGNALS:
    void keyReleased();
    void mouseReleased();
    void focusReceived();
    void mouseMoved();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    struct Edit {
        qsizetype pos;
        QString removed;
        QString inserted;
    };

    bool handleKey(QKeyEvent* e);
    void moveCaret(qsizetype pos, bool extend, bool keepColumn = false);
    void moveVertically(qsizetype lines, bool extend);
    void replaceRange(qsizetype pos, qsizetype length, const QString& with, bool recordUndo);
    void textChanged();
    void ensureCaretVisible() { ensureVisible(caret_); }
    // Tells assistive technology of a caret or selection change since (oldAnchor, oldCaret).
    void announceCaret(qsizetype oldAnchor, qsizetype oldCaret);
    void announceText(qsizetype pos, const QString& removed, const QString& inserted);
    void updateScrollBars();
    void updateColors();
    void restartBlink();
    void autoScroll();
    int visibleLines() const;
    qreal contentWidth() const;
    qsizetype firstVisibleLine() const;

    QString text_;
    LineIndex index_;
    PaneLayout layout_;
    qsizetype anchor_ = 0;
    qsizetype caret_ = 0;
    qreal column_ = -1; // x kept through Up, Down, PgUp and PgDn
    qsizetype longestLine_ = 0; // the line with the most characters
    qreal longestWidth_ = 0; // its width, guessed until it is measured
    qreal shownExtent_ = -1; // content width the scroll bar was last set for
    bool caretOn_ = false;
    bool dragging_ = false;
    bool refocusWhenShown_ = false;
    bool rangeUpdateQueued_ = false;
    QPoint dragPos_;
    QTimer blinkTimer_;
    QTimer autoScrollTimer_;
    std::vector<Edit> undo_;
};
