#pragma once

class QPoint;
class QRect;
class QWidget;

// Where the program's windows go. A system that lets a program place its own windows puts
// them where asked; one whose compositor places every window itself (Wayland) declines: the
// window gets its size and is not moved.
class WindowPlacement {
public:
    virtual ~WindowPlacement() = default;
    // The window's inside at rect, in pixels on the screen.
    virtual void place(QWidget& window, const QRect& rect) = 0;
    // The window's top left at topLeft; its size stays.
    virtual void moveTo(QWidget& window, const QPoint& topLeft) = 0;
    // False where the compositor places windows itself.
    virtual bool placesWindows() const = 0;
    // Whether a window may ask to stay above the others; a compositor that stacks windows
    // itself gives no such thing.
    virtual bool keepsOnTop() const { return placesWindows(); }
};
