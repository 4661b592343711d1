#include "bean/billlist/local_span_cache.h"

#include "common/time/local_date.h"
#include "utils/date_utils.h"

#include <QTimeZone>

#include <algorithm>

namespace {

qint64 midnight(const QDate &d)
{
    return localSeconds(d.year(), d.month(), d.day());
}

// Spans of a few years of days; past this a walk starts the set again.
constexpr size_t kKnownSpans = 4096;

} // namespace

bool LocalSpanCache::recall(qint64 time)
{
    if (_known.empty())
        return false;
    const auto holds = [time](const Span &s) { return time >= s.start && time < s.end; };
    // A walk meets the spans one after the other, in either direction.
    size_t i = _lastKnown < _known.size() ? _lastKnown : 0;
    if (!holds(_known[i])) {
        if (i + 1 < _known.size() && holds(_known[i + 1]))
            ++i;
        else if (i > 0 && holds(_known[i - 1]))
            --i;
        else {
            const auto it = std::upper_bound(
                _known.begin(), _known.end(), time, [](qint64 t, const Span &s) { return t < s.start; });
            if (it == _known.begin() || !holds(*(it - 1)))
                return false;
            i = size_t(it - _known.begin()) - 1;
        }
    }
    const Span &s = _known[i];
    _lastKnown = i;
    _start = s.start;
    _end = s.end;
    _first = s.first;
    _next = s.next;
    return true;
}

void LocalSpanCache::keep()
{
    if (_known.size() >= kKnownSpans)
        _known.clear();
    const auto it = std::upper_bound(
        _known.begin(), _known.end(), _start, [](qint64 t, const Span &s) { return t < s.start; });
    _lastKnown = size_t(_known.insert(it, { _start, _end, _first, _next }) - _known.begin());
}

bool LocalSpanCache::cover(qint64 time)
{
    if (recall(time))
        return true;
    const QDate d = fromSeconds(time).date();
    const QDate first = _unit == Unit::day ? d : QDate(d.year(), d.month(), 1);
    const QDate next = _unit == Unit::day ? first.addDays(1) : first.addMonths(1);
    // The neighbouring span of the walk shares one midnight with this one.
    const qint64 start = _next.isValid() && first == _next ? _end : midnight(first);
    const qint64 end = _first.isValid() && next == _first ? _start : midnight(next);
    _start = start;
    _end = end;
    _first = first;
    _next = next;
    if (contains(time)) {
        keep();
        return true;
    }
    clearCurrent(); // bounds this odd are not lent to the next span
    return false;
}

bool LocalSpanCache::same(qint64 a, qint64 b)
{
    if (!contains(b) && !cover(b))
        return _unit == Unit::day ? isSameDay(a, b) : isSameMonth(a, b);
    return contains(a);
}

void LocalSpanCache::startWalk()
{
    clearCurrent();
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (zone != _zone) {
        _known.clear();
        _zone = zone;
    }
}

void LocalSpanCache::clear()
{
    clearCurrent();
    _known.clear();
    _zone.clear();
}
