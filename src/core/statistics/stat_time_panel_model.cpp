/*
 * Keeps a panel's chosen period and moves it between the presets, a half-built custom range and
 * the shared statistics filter. Choices end in updateFilter, which stores the period and, in
 * apply-at-once mode, also pushes it to statFilters(); changes made there come back through
 * follow. Custom dates gather one side at a time in _customRange. With both ends set they become
 * the filter at once in the deferred mode, but wait for confirmCustom in apply-at-once mode.
 */
#include "core/statistics/stat_time_panel_model.h"

#include "common/time/clock.h"
#include "core/statistics/stat_filter_providers.h"
#include "generated/l10n/s.h"

namespace {
DateFilter copyOf(const DateFilter &filter)
{
    DateFilter out;
    out.copy(filter);
    return out;
}

DateFilter rangeOf(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end)
{
    DateFilter f;
    f.start = start;
    f.end = end;
    return f;
}

QDateTime dayStart(const QDateTime &t)
{
    return QDateTime(t.date(), QTime(0, 0), Qt::LocalTime);
}

} // namespace

StatTimePanelModel::StatTimePanelModel(bool applyAtOnce, QObject *parent)
    : QObject(parent)
    , _applyAtOnce(applyAtOnce)
{
    if (applyAtOnce)
        connect(&statFilters(), &StatFilterProviders::dateFilterChanged, this,
            [this] { follow(statFilters().dateFilter()); });
}

void StatTimePanelModel::follow(const DateFilter &shown)
{
    // The panel's own choice comes back here already stored, compares equal and stops, so the
    // custom range survives and changed is not emitted twice.
    if (_filter == shown)
        return;
    _filter = copyOf(shown);
    if (isDefaultDateFilter(shown) || shown.isAll())
        _customRange.reset();
    else
        _customRange = copyOf(shown);
    emit changed();
}

std::vector<StatTimePanelModel::Preset> StatTimePanelModel::presets() const
{
    const int year = QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::LocalTime).date().year();
    DateFilter twoYears;
    twoYears.convertThis2Year();
    std::vector<Preset> out {
        { S::all(), DateFilter(), _filter.isAll() },
        { S::date_filter_this_month(), DateFilter::newMonthFilter(), _filter.isThisMonth() },
        { S::date_filter_last_month(), DateFilter::newLastMonthFilter(), _filter.isLastMonth() },
        { S::date_filter_this_year(), DateFilter::newYearFilter(year), _filter.isThisYear() },
        { S::date_filter_last_year(), DateFilter::newYearFilter(year - 1), _filter.isLastYear() },
        { twoYears.getTitle(), twoYears, _filter.isThis2Year() },
    };
    return out;
}

bool StatTimePanelModel::isDefaultDateFilter(const DateFilter &filter)
{
    return filter.isThisMonth() || filter.isLastMonth() || filter.isLastYear() || filter.isThisYear()
        || filter.isThis2Year();
}

void StatTimePanelModel::start(const std::optional<DateFilter> &initial)
{
    if (!initial)
        return;
    if (!isDefaultDateFilter(*initial))
        _customRange = copyOf(*initial);
    _filter = copyOf(*initial);
    emit changed();
}

void StatTimePanelModel::tapPreset(int index)
{
    const std::vector<Preset> all = presets();
    // The index is a position in presets(), so 3 is this year and 4 last year; reordering that
    // list changes what a tap selects. An index outside it is ignored.
    if (index < 0 || index >= static_cast<int>(all.size()))
        return;
    // Cleared before updateFilter emits, so a listener never sees a preset together with an old
    // custom range.
    _customRange.reset();
    updateFilter(all[static_cast<size_t>(index)].period);
}

void StatTimePanelModel::updateFilter(const DateFilter &filter)
{
    _filter = copyOf(filter);
    if (_applyAtOnce) {
        statFilters().setDateFilter(copyOf(filter));
        statFilters().increaseRefresh();
    }
    emit changed();
}

void StatTimePanelModel::checkCustomFilter(const QDateTime &date, bool isStart)
{
    if (!_customRange)
        _customRange = DateFilter();
    std::optional<QDateTime> start = _customRange->start;
    std::optional<QDateTime> end = _customRange->end;
    if (isStart) {
        start = dayStart(date);
        // With 10 to 20 March set, a start of 25 March drops the end and waits for a new one; a
        // start of 20 March keeps it as a one-day range.
        if (end && date.date() > end->date())
            end.reset();
    } else {
        end = dayStart(date);
        if (start && date.date() < start->date())
            start.reset();
    }
    _customRange = rangeOf(start, end);
    // In the deferred mode the second date completes the choice. updateFilter already emits
    // changed, hence the return.
    if (!_applyAtOnce && start && end) {
        updateFilter(*_customRange);
        return;
    }
    emit changed();
}

void StatTimePanelModel::confirmCustom()
{
    // Also guards the dereferences below: past this check both ends are set.
    if (!showConfirm())
        return;
    DateFilter range;
    range.setTimeRangeFilter(*_customRange->start, *_customRange->end);
    updateFilter(range);
}

bool StatTimePanelModel::showConfirm() const
{
    return _applyAtOnce && _customRange && _customRange->start && _customRange->end;
}
