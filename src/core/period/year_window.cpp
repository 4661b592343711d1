/*
 * Moves the window through _start; ensureRange then clamps it and works out _end afresh.
 */
#include "core/period/year_window.h"

YearWindow::YearWindow(int currentYear, int minYear, int maxYear)
    : _minYear(minYear)
    , _maxYear(maxYear)
    , _start(currentYear - (kSpan - 1))
    , _end(_start + kSpan - 1)
{
    ensureRange();
}

void YearWindow::goLeft()
{
    _start -= kSpan;
    ensureRange();
}

void YearWindow::goRight()
{
    _start = _end + 1;
    ensureRange();
}

void YearWindow::ensureRange()
{
    if (_minYear > 0 && _start < _minYear)
        _start = _minYear;
    if (_maxYear > 0 && _start > _maxYear)
        _start = _maxYear;
    // With a maximum of 2026, a start of 2024 ends at 2026: the window shortens instead of sliding
    // back.
    _end = _start + kSpan - 1;
    if (_maxYear > 0 && _end > _maxYear)
        _end = _maxYear;
}
