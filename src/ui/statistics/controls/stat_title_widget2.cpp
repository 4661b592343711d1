/*
 * Hosts the month and year switch and replaces it whenever the shared statistics period changes. A
 * choice in the switch goes to _change(), which writes the shared period; the queued signal then
 * leads back to rebuild().
 */
#include "ui/statistics/controls/stat_title_widget2.h"

#include "core/statistics/stat_filter_rules.h"
#include "ui/widget/datepicker/date_picker_title_widget.h"

#include <QHBoxLayout>

StatTitleWidget2::StatTitleWidget2(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("stat_title_switch"));
    _layout = new QHBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    // Rebuilt after the tap that changed the period has returned.
    connect(&statFilters(), &StatFilterProviders::dateFilterChanged, this, &StatTitleWidget2::rebuild,
        Qt::QueuedConnection);
    rebuild();
}

void StatTitleWidget2::_change(int year, int month)
{
    StatFilterRules::changeStatPeriod(year, month);
}

void StatTitleWidget2::rebuild()
{
    if (_control) {
        _layout->removeWidget(_control);
        _control->hide();
        _control->deleteLater();
    }
    // A whole-year choice is passed on as month -1, whatever its month field holds. The lambda
    // captures nothing, since _change() is static.
    _control = new DatePickerTitleWidget(
        statFilters().dateFilter(),
        [](const DateFilter &f) { _change(f.year, f.isMonthFilter() ? f.month : -1); }, this);
    _layout->addWidget(_control);
}
