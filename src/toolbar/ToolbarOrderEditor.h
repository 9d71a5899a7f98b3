#pragma once

#include "core/ToolbarOrder.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// The line that stands for a separator in the list of shown buttons.
inline constexpr char16_t kSeparatorLine[] = u"  ----------  ";
inline constexpr int kMaxShownLines = 60;

// The toolbar settings dialog's working order and its two lists, without any widget.
// Line k of the shown list is always place k of the working order.
class ToolbarOrderEditor {
public:
    ToolbarOrderEditor(const ToolbarOrder& order, const std::array<QString, kItemCount>& names);

    const ToolbarOrder& order() const { return order_; }
    const QStringList& shownLines() const { return shown_; }   // List1
    const QStringList& hiddenLines() const { return hidden_; } // List2
    const QList<int>& hiddenItems() const { return hiddenItems_; }
    int shownCount() const { return int(shown_.size()); }

    // Selections: -1 for none; an index outside the list selects nothing.
    int shownSelection() const { return k_; }
    int hiddenSelection() const { return r_; }
    void selectShown(int k) { k_ = (k >= 0 && k < shownCount()) ? k : -1; }
    void selectHidden(int r) { r_ = (r >= 0 && r < int(hidden_.size())) ? r : -1; }

    // The five operations; each returns whether it acted. The first that acts enables OK.
    bool hide();
    bool show();
    bool insertSeparator();
    bool moveUp();
    bool moveDown();

    bool changed() const { return changed_; }

private:
    QString lineFor(int16_t entry) const;
    void shiftDownFrom(int place);

    std::array<QString, kItemCount> names_;
    ToolbarOrder order_;
    QStringList shown_;
    QStringList hidden_;
    QList<int> hiddenItems_; // the button of each hidden line
    int k_ = -1;
    int r_ = -1;
    bool changed_ = false;
};
