#pragma once

#include "common/json/json.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// The dates and amounts of the server's scheduled bills. They follow the
// app's own rules, so the dates a task runs on are the dates its card shows
// and a plan's bills carry the shares its preview shows, to the cent.
namespace ScheduleRules {

// The holiday calendar, year by year ({"2026": {"2026-10-01": {"holiday":
// true}, ...}}): days it lists are off or working as it says, others follow
// the week.
class WorkdayCalendar {
public:
    explicit WorkdayCalendar(Json years = Json::object())
        : _years(std::move(years))
    {
    }
    // None when the calendar does not hold the date's year.
    std::optional<bool> isWorkday(const QDate &date) const;

private:
    Json _years;
};

// "2026-03-01" (single-digit months and days too); none when it is no date.
std::optional<QDate> parseDate(const QString &text);

struct NextRun {
    std::optional<QDate> date;
    // The rule needs a year the calendar does not hold yet: the run waits
    // for it instead of skipping those days.
    bool waiting = false;
};

// The next date a rule ("type", "value") runs on after `after`, as the
// app's card shows it for that day: a start still ahead is the base, and
// from the start on the base day itself is past. No date for an unknown
// rule or one whose values name no day.
NextRun nextRun(const Json &repeat, const QDate &start, const QDate &after, const WorkdayCalendar &calendar);

// Whether a rule type is one the app can set.
bool knownRule(const QString &type);

// The (first, second) share in cents of `cents` over `count` periods by the
// remainder type; which period takes which is in planPeriods. Amounts that
// divide into whole cents give equal shares for every type. Both 0 for an
// unknown type.
struct Shares {
    qint64 first = 0;
    qint64 second = 0;
};
Shares splitCents(int count, const QString &leftType, qint64 cents);

bool knownLeftType(const QString &leftType);
bool knownFeeType(const QString &feeType);

struct Period {
    qint64 time = 0; // Unix seconds: the start's time, later periods at local midnight
    qint64 principal = 0; // cents
    qint64 fee = 0; // cents
};
// Every period of a plan in order: one a month from the start, on the
// start's day or the month's last day when it is shorter.
std::vector<Period> planPeriods(int count, qint64 startSeconds, const QString &leftType,
    const QString &feeType, qint64 moneyCents, qint64 feeCents);

// "本金 33.34 + 利息 2.50", as the plan's preview writes it under a period;
// empty when both are 0.
QString periodAmountsText(qint64 principal, qint64 fee);

// Two-decimal text of cents ("1234.50").
QString centsText(qint64 cents);
// A finite amount to whole cents, halves away from zero.
qint64 toCents(double amount);

} // namespace ScheduleRules
