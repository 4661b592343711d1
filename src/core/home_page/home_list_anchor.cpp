/*
 * Remembers one scroll place for the whole program, so setting it for another book or period
 * replaces the former one.
 */
#include "core/home_page/home_list_anchor.h"

HomeListAnchor &HomeListAnchor::instance()
{
    static HomeListAnchor anchor;
    return anchor;
}

QString HomeListAnchor::periodKey(const DateFilter &period)
{
    return period.getKey() + QLatin1Char('|') + period.getValue();
}

void HomeListAnchor::set(qint64 bookId, const DateFilter &period, QString rowKey, int offset)
{
    _value = Value { bookId, periodKey(period), std::move(rowKey), offset };
}

std::optional<HomeListAnchor::Value> HomeListAnchor::placeFor(qint64 bookId, const DateFilter &period) const
{
    // A mismatch leaves the place stored, so it is found again if its book and period return
    // before the next set.
    if (!_value || _value->bookId != bookId || _value->period != periodKey(period))
        return std::nullopt;
    return _value;
}
