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

LocalSpanCache::Known &LocalSpanCache::knownOf(Unit unit)
{
    // Lists are built on the UI thread and on the database thread: each
    // keeps its own, so neither waits for the other.
    thread_local Known known[2];
    return known[unit == Unit::day ? 0 : 1];
}

LocalSpanCache::LocalSpanCache(Unit unit)
    : _unit(unit)
    , _known(knownOf(unit))
{
    startWalk();
}

bool LocalSpanCache::recall(qint64 time)
{
    const std::vector<Span> &known = _known.spans;
    if (known.empty())
        return false;
    const auto holds = [time](const Span &s) { return time >= s.start && time < s.end; };
    // A walk meets the spans one after the other, in either direction.
    size_t i = _lastKnown < known.size() ? _lastKnown : 0;
    if (!holds(known[i])) {
        if (i + 1 < known.size() && holds(known[i + 1]))
            ++i;
        else if (i > 0 && holds(known[i - 1]))
            --i;
        else {
            const auto it = std::upper_bound(
                known.begin(), known.end(), time, [](qint64 t, const Span &s) { return t < s.start; });
            if (it == known.begin() || !holds(*(it - 1)))
                return false;
            i = size_t(it - known.begin()) - 1;
        }
    }
    const Span &s = known[i];
    _lastKnown = i;
    _start = s.start;
    _end = s.end;
    _first = s.first;
    _next = s.next;
    return true;
}

void LocalSpanCache::keep()
{
    std::vector<Span> &known = _known.spans;
    if (known.size() >= kKnownSpans)
        known.clear();
    const auto it = std::upper_bound(
        known.begin(), known.end(), _start, [](qint64 t, const Span &s) { return t < s.start; });
    _lastKnown = size_t(known.insert(it, { _start, _end, _first, _next }) - known.begin());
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
    if (zone != _known.zone) {
        _known.spans.clear();
        _known.zone = zone;
    }
}
