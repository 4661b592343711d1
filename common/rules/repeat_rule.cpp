/*
 * Finds the next date a repeat rule runs on, given the rule's JSON, its start and the date to look
 * after. nextRun chooses the later of the two dates as the base, branches on the type text and
 * passes the value list to a helper for weeks, months or years. The month and year helpers may
 * return the base itself when the start is still ahead; the other types move past it. Workday
 * rules read a WorkdayCalendar that has to be filled year by year beforehand, and come back as
 * waiting when they reach a year it does not hold.
 */
#include "common/rules/repeat_rule.h"

#include "common/time/local_date.h"

#include <algorithm>
#include <cmath>

namespace RepeatRule {

namespace {

// A rule value as the app reads it: an integer stays, a real is cut, a text
// is read as a decimal number, anything else is 0.
int valueAsInt(const Json &v)
{
    // The clamp comes before the cast to int: 4294967301 becomes 1000000, which names no day,
    // where a bare cast would typically wrap it to 5.
    if (v.is_number_integer())
        return int(std::clamp<qint64>(v.get<qint64>(), -1000000, 1000000));
    if (v.is_number_float()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? int(std::clamp(std::trunc(d), -1e6, 1e6)) : 0;
    }
    if (v.is_string()) {
        const QString t = fromStd(v.get<std::string>()).trimmed();
        bool ok = false;
        const int i = t.toInt(&ok);
        if (ok)
            return i;
        // Text such as "7.9" fails toInt and is cut to 7 here; "abc" fails both and gives 0, which
        // the week, month and year rules pass over.
        const double d = t.toDouble(&ok);
        return ok && std::isfinite(d) ? int(std::clamp(std::trunc(d), -1e6, 1e6)) : 0;
    }
    return 0;
}

// A value that is no string becomes its JSON text, so a plain 15 turns into "15" and nextYearDay
// skips it for want of a dash.
QString valueAsText(const Json &v)
{
    if (v.is_string())
        return fromStd(v.get<std::string>());
    return fromStd(v.dump());
}

// A missing or non-array "value" gives an empty list: week, month and year rules then find no
// date, and a step rule falls back to a step of 1.
std::vector<Json> valuesOf(const Json &repeat)
{
    std::vector<Json> out;
    const auto it = repeat.find("value");
    if (it != repeat.end() && it->is_array())
        for (const Json &v : *it)
            out.push_back(v);
    return out;
}

std::vector<int> intValues(const Json &repeat)
{
    std::vector<int> out;
    for (const Json &v : valuesOf(repeat))
        out.push_back(valueAsInt(v));
    return out;
}

// The day a month value stands for in a month of `last` days, 0 for none:
// 32 the last day, 291 and 301 the 29th and 30th or the last when shorter.
int monthValueDay(int value, int last)
{
    if (value == 32)
        return last;
    if (value == 291)
        return std::min(29, last);
    if (value == 301)
        return std::min(30, last);
    // A plain 31 in a 30-day month gives 0 and is left for a later month; only the codes above are
    // pulled back to the month's end.
    if (value >= 1 && value <= last)
        return value;
    return 0;
}

// Compares every value's date, so the values may come in any order. Without `after` the whole
// month is open.
std::optional<QDate> earliestInMonth(
    const QDate &first, const std::vector<int> &values, const std::optional<QDate> &after, bool inclusive)
{
    const int last = first.daysInMonth();
    std::optional<QDate> best;
    for (int v : values) {
        const int day = monthValueDay(v, last);
        if (day == 0)
            continue;
        const QDate d(first.year(), first.month(), day);
        if (after && (inclusive ? d < *after : d <= *after))
            continue;
        if (!best || d < *best)
            best = d;
    }
    return best;
}

std::optional<QDate> nextMonthDay(const QDate &base, const std::vector<int> &values, bool inclusive)
{
    // Only the base's own month needs the bound; every day of the months tried below lies after
    // the base.
    if (auto d = earliestInMonth(QDate(base.year(), base.month(), 1), values, base, inclusive))
        return d;
    // A day a month lacks (the 31st after March) comes in a later month;
    // every valid value has a day within a year.
    for (int months = 1; months <= 12; ++months)
        if (auto d = earliestInMonth(
                normalizedDate(base.year(), base.month() + months, 1), values, std::nullopt, false))
            return d;
    return std::nullopt;
}

std::optional<QDate> nextYearDay(const Json &repeat, const QDate &base, bool inclusive)
{
    const int y0 = base.year(), m0 = base.month(), d0 = base.day();
    std::optional<QDate> best;
    for (const Json &value : valuesOf(repeat)) {
        const QStringList parts = valueAsText(value).split(QLatin1Char('-'));
        if (parts.size() < 2)
            continue;
        const int month = valueAsInt(Json(toStd(parts[0])));
        const int day = valueAsInt(Json(toStd(parts[1])));
        if (month < 1 || month > 12 || day < 1 || day > 31)
            continue;
        // With a base of 10 March, "3-10" goes to next year, but stays in this one when the base
        // itself may count.
        const bool passed = month < m0 || (month == m0 && (inclusive ? day < d0 : day <= d0));
        // A day past the month's end rolls over: 2-29 of a common year is 1 March.
        const QDate d = normalizedDate(passed ? y0 + 1 : y0, month, day);
        if (d < base || (!inclusive && d == base))
            continue;
        if (!best || d < *best)
            best = d;
    }
    return best;
}

// Weekdays run from 1 for Monday to 7 for Sunday. The scan takes the first listed day past the
// base, so it counts on ascending values.
NextRun nextWeekday(const QDate &base, const std::vector<int> &values)
{
    std::vector<int> days;
    for (int v : values)
        if (v >= 1 && v <= 7)
            days.push_back(v);
    if (days.empty())
        return {};
    const int w = base.dayOfWeek();
    for (int v : days)
        if (v > w)
            return { base.addDays(v - w) };
    // No listed day is left this week: from a Friday (5) with 1 and 3 listed, 1 - 5 + 7 = 3 days
    // leads to Monday.
    return { base.addDays(days.front() - w + 7) };
}

NextRun nextWorkday(const QDate &base, const WorkdayCalendar &calendar)
{
    QDate d = base.addDays(1);
    // The bound ends the search when the held years mark every day off; the result then has no
    // date and is not waiting.
    for (int i = 0; i < 370; ++i, d = d.addDays(1)) {
        const std::optional<bool> work = calendar.isWorkday(d);
        if (!work)
            return { std::nullopt, true };
        if (*work)
            return { d };
    }
    return {};
}

} // namespace

WorkdayCalendar::WorkdayCalendar(const Json &years)
{
    if (!years.is_object())
        return;
    for (auto it = years.begin(); it != years.end(); ++it) {
        bool ok = false;
        const int year = fromStd(it.key()).toInt(&ok);
        if (ok)
            setYear(year, it.value());
    }
}

void WorkdayCalendar::setYear(int year, const Json &days)
{
    // A year is replaced whole, never merged, and an empty one drops what was held, so isWorkday
    // answers none for it again.
    _years.erase(year);
    if (!days.is_object() || days.empty())
        return;
    // Creating the index marks the year as held even if no entry below is usable; its days then
    // all follow the week.
    QHash<qint64, bool> &index = _years[year];
    for (auto it = days.begin(); it != days.end(); ++it) {
        const QString key = fromStd(it.key());
        const QDate d = QDate::fromString(key, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid() || d.year() != year || d.toString(QStringLiteral("yyyy-MM-dd")) != key
            || !it.value().is_object())
            continue;
        const auto off = it.value().find("holiday");
        // An entry without a yes-or-no leaves the day to the week.
        if (off != it.value().end() && off->is_boolean())
            index.insert(d.toJulianDay(), off->get<bool>());
    }
}

bool WorkdayCalendar::holdsYear(int year) const
{
    return _years.count(year) > 0;
}

std::optional<bool> WorkdayCalendar::isWorkday(const QDate &date) const
{
    const auto year = _years.find(date.year());
    if (year == _years.end())
        return std::nullopt;
    const auto entry = year->second.constFind(date.toJulianDay());
    // The stored flag means day off, hence the negation: a Saturday listed with "holiday": false
    // is a working day.
    if (entry != year->second.constEnd())
        return !entry.value();
    return date.dayOfWeek() <= 5;
}

std::optional<QDate> parseDate(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('-'));
    if (parts.size() != 3)
        return std::nullopt;
    bool okY = false, okM = false, okD = false;
    const QDate d(parts[0].toInt(&okY), parts[1].toInt(&okM), parts[2].toInt(&okD));
    // QDate would take "26-3-1" as a day in the year 26; the range refuses it.
    if (!okY || !okM || !okD || !d.isValid() || d.year() < 1970 || d.year() > 9999)
        return std::nullopt;
    return d;
}

bool knownRule(const QString &type)
{
    static const QStringList known { QStringLiteral("day"), QStringLiteral("week"), QStringLiteral("month"),
        QStringLiteral("year"), QStringLiteral("bystep"), QStringLiteral("workday") };
    return known.contains(type);
}

NextRun nextRun(const Json &repeat, const QDate &start, const QDate &after, const WorkdayCalendar &calendar)
{
    if (!repeat.is_object() || !repeat.contains("type") || !repeat["type"].is_string())
        return {};
    const QString type = fromStd(repeat["type"].get<std::string>());
    const bool ahead = after < start;
    const QDate base = ahead ? start : after;
    if (type == QLatin1String("day"))
        return { base.addDays(1) };
    if (type == QLatin1String("week"))
        return nextWeekday(base, intValues(repeat));
    if (type == QLatin1String("month"))
        return { nextMonthDay(base, intValues(repeat), ahead) };
    if (type == QLatin1String("year"))
        return { nextYearDay(repeat, base, ahead) };
    if (type == QLatin1String("bystep")) {
        const std::vector<int> v = intValues(repeat);
        // A step of at least 1 keeps the division below from dividing by zero.
        const qint64 n = std::max(1, v.empty() ? 1 : v.front());
        if (start > after)
            return { start.addDays(n) };
        const qint64 d = start.daysTo(after);
        // Counts whole steps from the start, then one more: start 1 January, step 3, after 8
        // January gives 7 / 3 + 1 = 3 steps, so 10 January.
        return { start.addDays(n * (d / n + 1)) };
    }
    if (type == QLatin1String("workday"))
        return nextWorkday(base, calendar);
    return {};
}

} // namespace RepeatRule
