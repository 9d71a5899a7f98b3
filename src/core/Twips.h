#pragma once

#include <QFont>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <cmath>

// The rules keep positions and sizes in twips; this is the one place that turns them into
// device-independent pixels (15 twips to a pixel).
namespace Twips {
inline constexpr double kPerPixel = 15.0;

inline int toPixels(double twips) { return static_cast<int>(std::lround(twips / kPerPixel)); }
inline double fromPixels(double pixels) { return pixels * kPerPixel; }
inline QRect toPixels(double left, double top, double width, double height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

// The screen's size in twips (available geometry of the primary screen).
inline QSizeF screenSize()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    const QSize px = s ? s->size() : QSize(1024, 768);
    return QSizeF(fromPixels(px.width()), fromPixels(px.height()));
}
} // namespace Twips

// Top or left that centres a window of that outer height or width on the screen, never below 0.
inline double CenteredTop(double height, double screenHeight)
{
    const double top = screenHeight / 2 - height / 2;
    return top < 0 ? 0 : top;
}
inline double CenteredLeft(double width, double screenWidth)
{
    const double left = screenWidth / 2 - width / 2;
    return left < 0 ? 0 : left;
}
inline double CenteredTop(double height) { return CenteredTop(height, Twips::screenSize().height()); }
inline double CenteredLeft(double width) { return CenteredLeft(width, Twips::screenSize().width()); }

// The inside of a fixed dialog around its contents (their bounds in the dialog's own pixels):
// as much room right of and below them as they keep left of and above them. The design's
// window sizes are outer ones that counted a title bar and borders of their own; this frame's
// differ, so the inside is fitted to what it holds.
inline QSize FittedSize(const QRect& contents)
{
    return QSize(contents.right() + 1 + contents.left(), contents.bottom() + 1 + contents.top());
}

// A secondary window's font size in points divided by 9.75: the factor for its design layout.
inline double LayoutScale(const QFont& font)
{
    const double pt = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    return pt / 9.75;
}
