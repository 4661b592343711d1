#pragma once

#include "bean/filter/date_filter.h"

#include <functional>

class QWidget;

// Opens the year-month picker (1990 to ten years ahead) in a dialog. The
// dialog closes and the callback gets the period together; a tap outside
// closes it with nothing reported. Returns at once.
void showMonthPicker(QWidget *context, DateFilter filter, std::function<void(const DateFilter &)> onChosen,
    bool showRangeConfig = false);
