#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// A pointer move delivered straight to a widget, with the buttons that are held. (QTest's
// own move without a button only moves the cursor, which the offscreen platform may drop.)
inline void sendMouseMove(QWidget* w, QPoint pos, Qt::MouseButtons held = Qt::NoButton)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
