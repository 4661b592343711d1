// Pictures of the period pickers: month and year grids, the year-month
// picker, the second-generation sheet, the month strip and the drawer.
#include "bean/filter/date_filter.h"
#include "preview_registry.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/widget/monthpicker/date_filter_drawer.h"
#include "ui/widget/monthpicker/dv_month_picker.h"
#include "ui/widget/monthpicker/dv_y_month_year_picker_v2.h"
#include "ui/widget/monthpicker/dv_year_month_picker.h"
#include "ui/widget/monthpicker/dv_year_picker.h"
#include "ui/widget/monthpicker/month_slider.h"
#include "ui/widget/monthpicker/month_switch_arrow_button.h"
#include "ui/widget/monthpicker/range_year_switch_widget.h"

#include <QDate>
#include <QHBoxLayout>

namespace {

// A height of 0 means "use the widget's own size hint". The hint is read as it stands and is not
// worked out for the new width, so a widget whose height depends on its width needs an explicit
// height, as the drawers get with 320.
QWidget *sized(QWidget *w, int width, int height = 0)
{
    w->setFixedSize(width, height > 0 ? height : w->sizeHint().height());
    return w;
}

QWidget *grids()
{
    DVMonthPicker::Options month;
    // The years are counted from today's date, so these pictures change with the calendar year.
    // Only the chosen month is fixed.
    month.maxYear = QDate::currentDate().year() + 10;
    month.year = QDate::currentDate().year();
    month.month = 3;
    month.smallPhone = false;
    // Copied after the other fields are set, so the two month pickers differ in smallPhone alone.
    DVMonthPicker::Options small = month;
    small.smallPhone = true;
    DVYearPicker::Options year;
    year.firstDate = QDate(1990, 1, 1);
    // The month picker's upper year is reused, so both grids end at the same year.
    year.lastDate = QDate(month.maxYear, 1, 1);
    year.selectedDate = QDate(month.year, 1, 1);
    year.smallPhone = false;
    DVYearPicker::Options shortYears = year;
    // Both ends count, so going back six years gives seven: 2020 to 2026 when the current year is
    // 2026. Seven do not fill the grid, which brings out the blank cells.
    shortYears.firstDate = QDate(month.year - 6, 1, 1);
    shortYears.lastDate = QDate(month.year, 1, 1);
    return previewBoard({
        { "month picker, March of this year", sized(new DVMonthPicker(month), 380) },
        { "month picker on a small phone", sized(new DVMonthPicker(small), 340) },
        { "year picker", sized(new DVYearPicker(year), 380) },
        { "year picker, seven years (blank cells)", sized(new DVYearPicker(shortYears), 380) },
    });
}

QWidget *yearMonth()
{
    DVYearMonthPicker::Options withRange;
    withRange.showRangeConfig = true;
    withRange.dateFilter = DateFilter::newMonthFilter();
    withRange.maxYear = QDate::currentDate().year() + 10;
    withRange.smallPhone = false;
    // Starts from the finished options of the first sample, then drops the range row and replaces
    // the month with a default filter, the all-time case.
    DVYearMonthPicker::Options all = withRange;
    all.showRangeConfig = false;
    all.dateFilter = DateFilter();
    return previewBoard({
        { "year-month picker with the range row", sized(new DVYearMonthPicker(withRange), 380) },
        { "all-time note", sized(new DVYearMonthPicker(all), 380) },
    });
}

// displayMode does double duty: it is passed to the picker and also selects the sheet height, 580
// with that section and 330 without. A change to what the section contains may need a new height
// here.
QWidget *sheetV2(DateFilter initial, bool displayMode, bool rangeRow)
{
    DVYMonthYearPickerV2::Options o;
    o.maxYear = QDate::currentDate().year() + 10;
    o.initial = std::move(initial);
    o.showDisplayMode = displayMode;
    o.showRangeConfig = rangeRow;
    // Has to match the width the finished sheet is given below.
    o.screenWidth = 400;
    DVBottomSheetV2::Options frame;
    frame.title = QStringLiteral("Select Date");
    // The picker receives its options here, so every field must be set before this line.
    frame.child = new DVYMonthYearPickerV2(o);
    return sized(new DVBottomSheetV2(frame), 400, displayMode ? 580 : 330);
}

QWidget *sheets()
{
    // Three columns put the three sheets side by side; the default of two would wrap the last one.
    return previewBoard(
        {
            { "month mode with display mode and start day",
                sheetV2(DateFilter::newMonthFilter(), true, true) },
            { "year mode without display mode",
                sheetV2(DateFilter::newYearFilter(QDate::currentDate().year() - 2), false, false) },
            { "all time", sheetV2(DateFilter(), true, false) },
        },
        3);
}

QWidget *controls()
{
    // One arrow for each value of the flag, kept at their natural width by the stretch.
    auto *arrows = new QWidget();
    auto *row = new QHBoxLayout(arrows);
    row->addWidget(new MonthSwitchArrowButton(true, [] {}));
    row->addWidget(new MonthSwitchArrowButton(false, [] {}));
    row->addStretch();
    return previewBoard(
        {
            { "month strip", sized(new MonthSlider(-1, -1), 400, 48) },
            { "range year switch",
                sized(
                    new RangeYearSwitchWidget([](Pair<int, int>) {}, -1, QDate::currentDate().year()), 220) },
            { "month switch arrows", sized(arrows, 140) },
        },
        1);
}

QWidget *drawer()
{
    // The drawer opens on all time, and the custom months are put in afterwards through its own
    // setter. The flag tells the two ends apart: true sets January and false sets March, both of
    // the current year.
    auto *d = new DateFilterDrawer(DateFilter(), [](const DateFilter &) {});
    d->setCustomMonth(true, QDate::currentDate().year(), 1);
    d->setCustomMonth(false, QDate::currentDate().year(), 3);
    auto *plain = new DateFilterDrawer(
        DateFilter::newYearFilter(QDate::currentDate().year()), [](const DateFilter &) {});
    return previewBoard({
        { "all time marked, custom months chosen", sized(d, 304, 320) },
        { "opened on this year: nothing marked", sized(plain, 304, 320) },
    });
}

// Shots keep the order of this list. The order between source files is not defined by the
// language, because each registrar is a static object in its own file, so nothing should depend on
// which file's pictures come first.
PreviewRegistrar reg({
    { "monthpicker_grids", grids, {} },
    { "monthpicker_year_month", yearMonth, {} },
    { "monthpicker_sheet_v2", sheets, {} },
    { "monthpicker_controls", controls, {} },
    { "monthpicker_drawer", drawer, {} },
});

} // namespace
