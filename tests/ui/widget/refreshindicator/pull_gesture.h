#pragma once

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

// Drags the viewport's content down by `dy` from near its top and lets go,
// as a person pulls a list to refresh it.
inline void pullDown(QAbstractScrollArea *area, int dy)
{
    QWidget *vp = area->viewport();
    const QPoint from(vp->width() / 2, 10);
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, dy * step / 4)),
            vp->mapToGlobal(QPointF(from + QPoint(0, dy * step / 4))), Qt::NoButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    }
    QTest::mouseRelease(vp, Qt::LeftButton, {}, from + QPoint(0, dy));
}
