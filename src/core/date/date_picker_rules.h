#pragma once

#include <QDateTime>
#include <QList>

#include <optional>

// Rules of the date picker sheet: its default range, how a chosen value is
// held inside the range and which quick days it offers. All values are local
// date-times; days are calendar days, never 24-hour spans.
namespace DatePickerRules {

// 1 January 1990, 00:00.
QDateTime defaultMinDate();
// 31 December of `now`'s year + 30, 00:00.
QDateTime defaultMaxDate(const QDateTime &now);

// `value` raised to `min` and lowered to `max`; a `max` at midnight admits
// the whole of its day.
QDateTime clampToRange(const QDateTime &value, const QDateTime &min, const QDateTime &max);

bool isSameYearMonth(const QDate &a, const QDate &b);

enum class QuickDay { Today, Yesterday, DayBeforeYesterday };

struct QuickItem {
    QuickDay day;
    QDateTime value; // the day at the current value's hour and minute, seconds 0
};

// The quick days on offer: a day is offered when it lies inside the range
// (the days back only while `min` is earlier than that moment).
QList<QuickItem> quickItems(
    const QDateTime &now, const QDateTime &current, const QDateTime &min, const QDateTime &max);

// `day` at the hour and minute of `time`, seconds 0.
QDateTime atTimeOf(const QDate &day, const QDateTime &time);

} // namespace DatePickerRules

class DateFilter;
namespace DatePickerRules {
// The "Monthly" / "Annual" control: 1 for a whole-year filter, else 0.
int titleSegmentOf(const DateFilter &filter);
// The filter a segment choice gives: the filter's year (or the current year
// when it has none) and, for "Monthly", the current month number.
DateFilter filterForTitleSegment(const DateFilter &filter, int segment, const QDate &today);
} // namespace DatePickerRules
