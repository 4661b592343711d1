#pragma once

#include "bean/filter/date_filter.h"

#include <optional>

// The horizontal drag on the period header: from the left edge zone it
// moves the period back, from the right one forward, once it has gone 60
// pixels inward. Only month and year periods move.
class PeriodHeaderDrag {
public:
    static constexpr double kThreshold = 60;
    static constexpr double kMaxShift = 24;

    // The width of each edge zone for an available width (negative: unbounded).
    static double zoneWidth(double width);
    static bool movable(const DateFilter &period);
    // The period one step back or forward; none for all time or a range.
    static std::optional<DateFilter> step(const DateFilter &period, bool back);

    // True when a drag began (the caller redraws).
    bool start(double x, double width, const DateFilter &period);
    void update(double dx, const DateFilter &period);
    // The period to show when the drag went far enough; the state is reset.
    std::optional<DateFilter> end(const DateFilter &period);
    void cancel() { reset(); }
    void reset();

    bool dragging() const { return _dragging; }
    bool fromLeft() const { return _fromLeft; }
    double total() const { return _total; }
    double progress() const { return _progress; }
    double shift() const { return _progress * kMaxShift; }

private:
    std::optional<double> _start;
    double _total = 0;
    bool _dragging = false;
    bool _fromLeft = false;
    double _progress = 0;
};
