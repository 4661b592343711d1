#pragma once

#include "common/json/json.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <map>
#include <optional>

// When a repeat task runs. The server makes its bills on these dates and the
// app's task card shows the same ones, so both read the rule here.
namespace RepeatRule {

// The legal working days, year by year: a year's days map "2026-10-01" to
// {"holiday": true|false}; days it does not list follow the week.
class WorkdayCalendar {
public:
    WorkdayCalendar() = default;
    // {"2026": {"2026-10-01": {"holiday": true}, ...}, ...}
    explicit WorkdayCalendar(const Json &years);

    // An empty or non-object year is not held.
    void setYear(int year, const Json &days);
    bool holdsYear(int year) const;
    void clear() { _years.clear(); }
    // None when the calendar does not hold the date's year.
    std::optional<bool> isWorkday(const QDate &date) const;

private:
    // Only keys in the exact written form of their year are ever looked up.
    std::map<int, QHash<qint64, bool>> _years;
};

// "2026-03-01" (single-digit months and days too); none when it is no date.
std::optional<QDate> parseDate(const QString &text);

// Whether a rule type is one the app can set.
bool knownRule(const QString &type);

struct NextRun {
    std::optional<QDate> date;
    // The rule needs a year the calendar does not hold yet: the run waits
    // for it instead of skipping those days.
    bool waiting = false;
};

// The next date a rule ({"type", "value": [...]}) runs on after `after`: a
// start still ahead is the base, and from the start on the base day itself
// is past. No date for an unknown rule or one whose values name no day.
NextRun nextRun(const Json &repeat, const QDate &start, const QDate &after, const WorkdayCalendar &calendar);

} // namespace RepeatRule
