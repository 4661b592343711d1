/*
 * Turns a horizontal drag from an edge of the period header into a step to a neighbouring period.
 * A drag runs through start, update for each move, then end or cancel; start settles the edge,
 * update sums the distance, and end compares it with the threshold and clears the state. The
 * period is not stored but passed to each step.
 */
#include "core/home_page/period_header_drag.h"

#include <algorithm>
#include <cmath>

double PeriodHeaderDrag::zoneWidth(double width)
{
    if (width < 0 || !std::isfinite(width))
        return 24;
    // Half the width, but at least 24 and never more than the width: 300 gives 150, 40 gives 24,
    // 10 gives 10.
    return std::min(std::max(width / 2, 24.0), width);
}

bool PeriodHeaderDrag::movable(const DateFilter &period)
{
    return period.isMonthFilter() || period.isYearFilter();
}

std::optional<DateFilter> PeriodHeaderDrag::step(const DateFilter &period, bool back)
{
    if (period.isMonthFilter()) {
        int year = period.year;
        int month = period.month + (back ? -1 : 1);
        // Wraps over the year: back from month 1 of 2024 gives month 12 of 2023.
        if (month < 1) {
            month = 12;
            --year;
        } else if (month > 12) {
            month = 1;
            ++year;
        }
        return DateFilter::create(year, month);
    }
    if (period.isYearFilter())
        return DateFilter::newYearFilter(period.year + (back ? -1 : 1));
    return std::nullopt;
}

bool PeriodHeaderDrag::start(double x, double width, const DateFilter &period)
{
    if (!movable(period))
        return false;
    reset();
    _start = x;
    const double zone = zoneWidth(width);
    // The left zone is tested first, so it wins where the two zones meet or overlap. An unbounded
    // width has no right zone.
    if (x <= zone) {
        _dragging = true;
        _fromLeft = true;
    } else if (width >= 0 && x >= width - zone) {
        _dragging = true;
        _fromLeft = false;
    }
    return _dragging;
}

void PeriodHeaderDrag::update(double dx, const DateFilter &period)
{
    if (!_dragging || !movable(period))
        return;
    _total += dx;
    // Moving outward shows no progress but still counts in the total, so it has to be made up
    // before progress starts. 30 pixels inward give 0.5.
    const bool inward = _fromLeft ? _total > 0 : _total < 0;
    _progress = inward ? std::clamp(std::abs(_total) / kThreshold, 0.0, 1.0) : 0;
}

std::optional<DateFilter> PeriodHeaderDrag::end(const DateFilter &period)
{
    std::optional<DateFilter> next;
    if (_dragging && movable(period)) {
        if (_fromLeft && _total >= kThreshold)
            next = step(period, true);
        else if (!_fromLeft && _total <= -kThreshold)
            next = step(period, false);
    }
    reset();
    return next;
}

void PeriodHeaderDrag::reset()
{
    _start.reset();
    _total = 0;
    _dragging = false;
    _fromLeft = false;
    _progress = 0;
}
