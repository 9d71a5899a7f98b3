#pragma once

#include "platform/WindowPlacement.h"

// A window system that lets a program place its windows (X11, and Qt's other platforms).
class ClientPlacement : public WindowPlacement {
public:
    void place(QWidget& window, const QRect& rect) override;
    void moveTo(QWidget& window, const QPoint& topLeft) override;
    bool placesWindows() const override { return true; }
};

// A compositor that places every window itself: sizes are kept, places are left to it.
class CompositorPlacement : public WindowPlacement {
public:
    void place(QWidget& window, const QRect& rect) override;
    void moveTo(QWidget& window, const QPoint& topLeft) override;
    bool placesWindows() const override { return false; }
};
