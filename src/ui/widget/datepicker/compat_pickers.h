#pragma once

#include "ui/widget/datepicker/custom_date_picker.h"
#include "ui/widget/datepicker/custom_time_picker.h"
#include "ui/widget/datepicker/number_wheel.h"

// The pickers the screens use: their wheels can also be dragged with a
// mouse, a trackpad or a stylus, not only by touch.
class CompatTimePicker : public CustomTimePicker {
public:
    CompatTimePicker(QDateTime date, std::function<void(const QDateTime &)> onChanged,
        std::function<void()> onConfirm = {}, QWidget *parent = nullptr)
        : CustomTimePicker(std::move(date), std::move(onChanged), std::move(onConfirm), parent)
    {
        hourWheel()->setMouseDragEnabled(true);
        minuteWheel()->setMouseDragEnabled(true);
    }
};

class CompatDatePicker : public CustomDatePicker {
public:
    CompatDatePicker(std::optional<QDateTime> date, std::function<void(const QDateTime &)> onChanged,
        QWidget *parent = nullptr)
        : CustomDatePicker(std::move(date), std::move(onChanged), parent)
    {
        for (NumberWheel *w : { yearWheel(), monthWheel(), dayWheel() })
            w->setMouseDragEnabled(true);
    }
};
