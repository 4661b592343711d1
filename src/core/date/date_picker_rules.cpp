/*
 * Works out the date picker's bounds, holds a chosen value inside them, and derives the quick days
 * and the month or year filter. The functions keep no state, so the caller passes in the current
 * time and the bounds. quickItems builds its values through atTimeOf and checks whole days against
 * the range.
 */
#include "core/date/date_picker_rules.h"

#include "bean/filter/date_filter.h"
#include "common/time/local_date.h"

namespace DatePickerRules {

QDateTime defaultMinDate()
{
    return localDateTime(1990, 1, 1);
}

QDateTime defaultMaxDate(const QDateTime &now)
{
    return localDateTime(now.date().year() + 30, 12, 31);
}

QDateTime clampToRange(const QDateTime &value, const QDateTime &min, const QDateTime &max)
{
    if (value < min)
        return min;
    // A bound at midnight stands for its whole day (the calendar offers that
    // day); a bound with a time is that moment.
    const bool dayBound = max.time() == QTime(0, 0);
    // A max earlier than min is ignored, which leaves only the lower bound in force. With max at
    // 31 Dec 00:00, 31 Dec 18:00 passes unchanged, while 1 Jan 09:00 comes back as 31 Dec 00:00.
    if (max >= min && value > max && (!dayBound || value.date() > max.date()))
        return max;
    return value;
}

bool isSameYearMonth(const QDate &a, const QDate &b)
{
    return a.year() == b.year() && a.month() == b.month();
}

QDateTime atTimeOf(const QDate &day, const QDateTime &time)
{
    return localDateTime(day.year(), day.month(), day.day(), time.time().hour(), time.time().minute());
}

QList<QuickItem> quickItems(
    const QDateTime &now, const QDateTime &current, const QDateTime &min, const QDateTime &max)
{
    QList<QuickItem> items;
    const QDate today = now.date();
    const auto offer = [&](QuickDay kind, int daysBack) {
        const QDate day = today.addDays(-daysBack);
        if (day < min.date() || day > max.date())
            return;
        // A day back only while the range starts before that moment of it.
        if (daysBack > 0 && !(min < now.addDays(-daysBack)))
            return;
        items << QuickItem { kind, atTimeOf(day, current) };
    };
    offer(QuickDay::Today, 0);
    offer(QuickDay::Yesterday, 1);
    offer(QuickDay::DayBeforeYesterday, 2);
    return items;
}

} // namespace DatePickerRules

namespace DatePickerRules {

int titleSegmentOf(const DateFilter &filter)
{
    return filter.year >= 1 && filter.month <= 0 ? 1 : 0;
}

DateFilter filterForTitleSegment(const DateFilter &filter, int segment, const QDate &today)
{
    const int year = filter.year >= 1 ? filter.year : today.year();
    // Any segment other than 0 gives the whole-year filter.
    return segment == 0 ? DateFilter::newMonthFilter(year, today.month()) : DateFilter::newYearFilter(year);
}

} // namespace DatePickerRules
