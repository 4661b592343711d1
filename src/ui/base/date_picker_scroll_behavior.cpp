#include "ui/base/date_picker_scroll_behavior.h"

#include <QScroller>
#include <QWidget>

DatePickerScrollBehavior::DragDevices DatePickerScrollBehavior::dragDevices()
{
    return DragDevice::Touch | DragDevice::Mouse | DragDevice::Trackpad | DragDevice::Stylus;
}

void DatePickerScrollBehavior::apply(QWidget *wheelViewport)
{
    if (!wheelViewport)
        return;
    // Touch and trackpad gestures arrive as touch events; the mouse (and a
    // stylus acting as one) drags through the left-button gesture.
    QScroller::grabGesture(wheelViewport, QScroller::LeftMouseButtonGesture);
    wheelViewport->setProperty("dv_mouse_drag", true);
}

bool DatePickerScrollBehavior::isApplied(QWidget *wheelViewport)
{
    return wheelViewport && wheelViewport->property("dv_mouse_drag").toBool()
        && QScroller::hasScroller(wheelViewport);
}
