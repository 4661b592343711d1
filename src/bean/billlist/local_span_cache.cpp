#include "bean/billlist/local_span_cache.h"

#include "utils/date_utils.h"
#include "utils/local_date.h"

namespace {

qint64 midnight(const QDate &d)
{
    return localSeconds(d.year(), d.month(), d.day());
}

} // namespace

bool LocalSpanCache::cover(qint64 time)
{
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
    if (contains(time))
        return true;
    clear(); // bounds this odd are not lent to the next span
    return false;
}

bool LocalSpanCache::same(qint64 a, qint64 b)
{
    if (!contains(b) && !cover(b))
        return _unit == Unit::day ? isSameDay(a, b) : isSameMonth(a, b);
    return contains(a);
}
