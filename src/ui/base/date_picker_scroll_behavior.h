#pragma once

#include <QFlags>

class QWidget;

// Wheel pickers can be dragged by every pointing device, the mouse included,
// not only by touch.
class DatePickerScrollBehavior {
public:
    enum class DragDevice { Touch = 1, Mouse = 2, Trackpad = 4, Stylus = 8 };
    Q_DECLARE_FLAGS(DragDevices, DragDevice)

    static DragDevices dragDevices();
    // Lets the wheel's viewport be dragged with the mouse as well as by touch.
    static void apply(QWidget *wheelViewport);
    static bool isApplied(QWidget *wheelViewport);
};
Q_DECLARE_OPERATORS_FOR_FLAGS(DatePickerScrollBehavior::DragDevices)
