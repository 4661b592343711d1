/*
 * Builds a two-part switch for month and year filters, set at first to the segment derived from
 * the given filter. A tap reports a new filter through the callback but leaves _filter as it was,
 * so later taps start from the same period.
 */
#include "ui/widget/datepicker/date_picker_title_widget.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/date/date_picker_rules.h"
#include "generated/l10n/s.h"
#include "ui/widget/switch_button.h"

#include <QHBoxLayout>

DatePickerTitleWidget::DatePickerTitleWidget(
    DateFilter dateFilter, std::function<void(const DateFilter &)> onChange, QWidget *parent)
    : QWidget(parent)
    , _filter(std::move(dateFilter))
    , _onChange(std::move(onChange))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    _control = new SwitchButton(
        { S::date_month_suffix(), S::date_year_suffix() }, DatePickerRules::titleSegmentOf(_filter),
        [this](int v) {
            // Read at the tap, so a switch left open past midnight uses the new day.
            const QDate today = fromSeconds(Clock::instance().nowSeconds()).date();
            if (_onChange)
                _onChange(DatePickerRules::filterForTitleSegment(_filter, v, today));
        },
        QStringLiteral("date_picker_title"), this);
    row->addWidget(_control);
}
