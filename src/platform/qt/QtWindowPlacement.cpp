/*
 * Sets a window's geometry or position as asked, or, where the compositor places windows, only its
 * size, ignoring moves.
 */
#include "platform/qt/QtWindowPlacement.h"

#include <QWidget>

void ClientPlacement::place(QWidget& window, const QRect& rect) { window.setGeometry(rect); }

void ClientPlacement::moveTo(QWidget& window, const QPoint& topLeft) { window.move(topLeft); }

void CompositorPlacement::place(QWidget& window, const QRect& rect) { window.resize(rect.size()); }

void CompositorPlacement::moveTo(QWidget&, const QPoint&) {}
