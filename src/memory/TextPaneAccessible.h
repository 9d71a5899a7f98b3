#pragma once

#include <QAccessibleWidget>

class TextPane;

// What a screen reader reads of Text1: a read-only text whose offsets are those of the exact
// text (a CR LF counts two) and whose lines are the pane's lines (LF and CR LF end one, a lone
// CR does not).
class AccessibleTextPane : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleTextPane(TextPane* pane);

    QAccessible::State state() const override;
    // A leaf: the text is all there is to read.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void* interface_cast(QAccessible::InterfaceType t) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    using QAccessibleWidget::text;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    // In screen coordinates, as the interface asks.
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    TextPane* pane() const;
    // [first, second) of the unit (character, word, line) that holds offset; false for a
    // boundary this pane does not define itself.
    bool unitAt(int offset, QAccessible::TextBoundaryType type, int& start, int& end) const;
};

// The accessible factory's part for the text pane: an interface for a TextPane, else null.
QAccessibleInterface* TextPaneAccessible(QObject* object);
