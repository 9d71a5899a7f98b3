/*
 * Draws menu items and submenu arrows through the wrapped application style, changing the style
 * option first where needed. Both draw methods work on a copy of the option, because the caller's
 * is const, and pass everything else on untouched. The arrow path also keeps a small list of
 * palettes that lasts between paints, and shared() supplies the single instance the menus use.
 */
#include "app/MenuStyle.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace {
// Reached when a seventeenth distinct palette arrives: the list is then emptied and starts again
// with that one.
constexpr size_t kMaxArrowPalettes = 16;
}

void MenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const
{
    if (element == CE_MenuItem) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            item && item->checkType == QStyleOptionMenuItem::NonExclusive && !item->checked) {
            QStyleOptionMenuItem plain(*item);
            plain.checkType = QStyleOptionMenuItem::NotCheckable;
            QProxyStyle::drawControl(element, &plain, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void MenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    const bool menuArrow = (element == PE_IndicatorArrowRight || element == PE_IndicatorArrowLeft) && option
                           && qobject_cast<const QMenu*>(widget);
    if (!menuArrow) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // A palette equal in every colour and group draws the same arrow, under a key that lasts.
    const QPalette& given = option->palette;
    // QPalette's == leaves the current colour group out, so the group is compared separately.
    auto kept = std::find_if(arrowPalettes_.cbegin(), arrowPalettes_.cend(), [&](const QPalette& p) {
        return p.currentColorGroup() == given.currentColorGroup() && p == given;
    });
    if (kept == arrowPalettes_.cend()) {
        if (arrowPalettes_.size() >= kMaxArrowPalettes)
            arrowPalettes_.clear();
        arrowPalettes_.push_back(given);
        // push_back may move the vector's storage, so the iterator is taken afresh.
        kept = arrowPalettes_.cend() - 1;
    }
    // Copied as its full type: a plain QStyleOption copy would lose the menu item fields.
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
        QStyleOptionMenuItem same(*item);
        same.palette = *kept;
        QProxyStyle::drawPrimitive(element, &same, painter, widget);
    } else {
        QStyleOption same(*option);
        same.palette = *kept;
        QProxyStyle::drawPrimitive(element, &same, painter, widget);
    }
}

QStyle* MenuStyle::shared()
{
    static QPointer<QStyle> style;
    if (!style) {
        // Made from the style's name, so the proxy owns a base of its own and not the
        // application's object. Once qApp deletes the style, the QPointer reads null.
        style = new MenuStyle(QApplication::style()->name());
        style->setParent(qApp);
    }
    return style;
}
