#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

// One notch of a mouse wheel over `w` at `local` (its own coordinates), as
// the window system delivers it: to the window, which gives it to the widget
// under the pointer, from where it travels up until a widget takes it. Only
// a spontaneous wheel travels up; sendEvent marks every event it carries as
// not spontaneous, so the window gets it through notify, as the platform
// hands it over.
inline void wheelThroughWindow(QWidget *w, QPoint local, int angleY = -120)
{
    QWidget *top = w->window();
    QWheelEvent e(QPointF(w->mapTo(top, local)), QPointF(w->mapToGlobal(local)), QPoint(), QPoint(0, angleY),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::instance()->notify(top->windowHandle(), &e);
}
