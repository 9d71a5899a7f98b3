/*
 * Painting an entry takes two passes: the base delegate draws it with the focus state removed,
 * then a dotted rectangle goes on top if the entry had that state.
 */
#include "sound/FocusMark.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
class FocusMarkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain = option;
        plain.state &= ~QStyle::State_HasFocus; // the style's own faint frame
        QStyledItemDelegate::paint(painter, plain, index);
        if (!(option.state & QStyle::State_HasFocus))
            return;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        painter->save();
        painter->setPen(QPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom lines just outside the given rectangle; the
        // -1 keeps them inside the entry.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};
} // namespace

// A view does not own its delegate, so the view is also made its parent and deletes it.
void GiveFocusMark(QAbstractItemView* view) { view->setItemDelegate(new FocusMarkDelegate(view)); }

