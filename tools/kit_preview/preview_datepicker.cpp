// Pictures of the date picker sheet, the month calendar with its wheels, the
// time and date wheels and the monthly / annual control.
#include "common/time/local_date.h"
#include "preview_registry.h"
#include "ui/widget/datepicker/compat_pickers.h"
#include "ui/widget/datepicker/date_picker_sheet_v2.h"
#include "ui/widget/datepicker/date_picker_title_widget.h"
#include "ui/widget/datepicker/week_aware_calendar_picker.h"

namespace {
QWidget *fixedWidth(QWidget *w, int width)
{
    w->setFixedWidth(width);
    return w;
}

QWidget *sheet(bool showTime)
{
    DatePickerSheetV2::Options o;
    o.initialDate = localDateTime(2024, 3, 14, 9, 5);
    o.showTime = showTime;
    auto *s = new DatePickerSheetV2(o);
    s->setFixedSize(400, 560);
    return s;
}

QWidget *calendars()
{
    WeekAwareCalendarPicker::Options grid;
    grid.initialDate = localDateTime(2024, 3, 14, 9, 5);
    grid.minDate = localDateTime(2024, 3, 5);
    grid.maxDate = localDateTime(2024, 12, 31);
    WeekAwareCalendarPicker::Options wheels = grid;
    auto *withWheels = new WeekAwareCalendarPicker(wheels);
    withWheels->setShowYearMonthPicker(true);
    return previewBoard({
        { "grid, range from the 5th", fixedWidth(new WeekAwareCalendarPicker(grid), 360) },
        { "year and month wheels", fixedWidth(withWheels, 360) },
    });
}

QWidget *wheels()
{
    return previewBoard({
        { "CompatTimePicker", fixedWidth(new CompatTimePicker(localDateTime(2024, 3, 14, 9, 5), {}), 320) },
        { "CompatDatePicker", fixedWidth(new CompatDatePicker(localDateTime(2024, 1, 31, 9, 5), {}), 320) },
        { "DatePickerTitleWidget: month, year",
            fixedWidth(new DatePickerTitleWidget(DateFilter::newYearFilter(2024), {}), 200) },
    });
}

PreviewRegistrar reg({
    { "datepicker_sheet_date", [] { return sheet(false); }, { 420, 580 } },
    { "datepicker_sheet_time", [] { return sheet(true); }, { 420, 580 } },
    { "datepicker_calendars", calendars, {} },
    { "datepicker_wheels", wheels, {} },
});
} // namespace
