#pragma once

#include <QApplication>
#include <QFont>

// Sets the application font's size for the life of the object (it decides LayoutScale) and
// puts the former font back.
class FontScope {
public:
    explicit FontScope(double points) : saved_(QApplication::font())
    {
        QFont f = saved_;
        f.setPointSizeF(points);
        QApplication::setFont(f);
    }
    ~FontScope() { QApplication::setFont(saved_); }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    QFont saved_;
};
