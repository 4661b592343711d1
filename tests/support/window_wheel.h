#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

// One notch of a mouse wheel over `w` at `local` (its own coordinates), as
// the window system delivers it: to the window, which gives it to the widget
// under the pointer, from where it travels up until a widget takes it. An
// event sent to a widget directly goes to that widget alone.
inline void wheelThroughWindow(QWidget *w, QPoint local, int angleY = -120)
{
    QWidget *top = w->window();
    QWheelEvent e(QPointF(w->mapTo(top, local)), QPointF(w->mapToGlobal(local)), QPoint(), QPoint(0, angleY),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::sendEvent(top->windowHandle(), &e);
}
