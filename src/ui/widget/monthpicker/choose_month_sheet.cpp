/*
 * Sets up the year-month picker, shows it as a dialog and passes on the chosen period. The call
 * only starts the sheet; the answer comes later through onChanged.
 */
#include "ui/widget/monthpicker/choose_month_sheet.h"

#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "ui/base/ui_base.h"
#include "ui/navigator/navigator.h"
#include "ui/widget/monthpicker/dv_year_month_picker.h"

#include <QDateTime>
#include <QPointer>

void showMonthPicker(QWidget *context, DateFilter filter, std::function<void(const DateFilter &)> onChosen,
    bool showRangeConfig)
{
    DVYearMonthPicker::Options o;
    o.dateFilter = std::move(filter);
    o.showRangeConfig = showRangeConfig;
    o.minYear = 1990;
    // In 2025 the last year offered is 2035.
    o.maxYear = QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::LocalTime).date().year() + 10;
    // Held weakly, as the navigator may be gone by the time a choice is made.
    QPointer<Navigator> nav = Navigator::of(context);
    o.onChanged = [nav, onChosen = std::move(onChosen)](const DateFilter &chosen) {
        // Close first (without waiting), then report.
        if (nav)
            nav->maybePop();
        if (onChosen)
            onChosen(chosen);
    };
    auto *picker = new DVYearMonthPicker(std::move(o));
    picker->setMinimumWidth(340);
    SheetOptions sheet;
    sheet.showAsDialog = true;
    sheet.routeName = QStringLiteral("choose_month_sheet");
    fireAndForget(showSheet(context, picker, sheet), "showMonthPicker");
}
