#pragma once

#include <QPalette>
#include <QProxyStyle>

#include <vector>

// The style of the program's menus: the application's style, with two changes.
// - A check item shows its mark while checked and nothing otherwise, as the program's menus
//   always have; some styles (Fusion) draw an empty box for an unchecked one.
// - A submenu's arrow is drawn with one palette for each set of colours. Fusion hands the
//   arrow of a highlighted item a palette it has just changed, and caches the arrow's picture
//   under that palette's key: every paint of a highlighted submenu item would add a picture
//   to the toolkit's pixmap cache, which keeps them until it is full (tens of MB with these
//   small pictures), so a menu used from the keyboard made the program grow all day.
class MenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

    // One for the process, over the application's style: a widget's style must outlive it.
    static QStyle* shared();

private:
    // The palettes the arrows were drawn with; a theme change brings new ones, so it is bounded.
    mutable std::vector<QPalette> arrowPalettes_;
};
