#include "core/cycle/repeattask/repeat_task_utils.h"

#include "common/json/json_field.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/cycle/repeattask/holiday_calendar_helper.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

#include <algorithm>

namespace {
// Values are texts; a number written as text is the usual case, anything else
// goes through the lenient reader (a real is cut, garbage is 0).
int ruleValueAsInt(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok)
        return v;
    return parseAsInt<int>(Json(toStd(text)), 0);
}

QList<int> ruleIntValues(const QStringList &values)
{
    QList<int> out;
    out.reserve(values.size());
    for (const QString &v : values)
        out.append(ruleValueAsInt(v));
    return out;
}

// The day a month value stands for in a month of `last` days, or 0 when the
// month has none.
int monthValueDay(int value, int last)
{
    if (value == 32)
        return last;
    if (value == 291)
        return std::min(29, last);
    if (value == 301)
        return std::min(30, last);
    if (value >= 1 && value <= last)
        return value;
    return 0;
}

// "2025-03-01"; single-digit months or days, as older records may carry, too.
std::optional<QDate> parseRepeatStart(const QString &text)
{
    const qsizetype a = text.indexOf(QLatin1Char('-'));
    const qsizetype b = a < 0 ? -1 : text.indexOf(QLatin1Char('-'), a + 1);
    if (a <= 0 || b < 0)
        return std::nullopt;
    bool okY = false, okM = false, okD = false;
    const int y = QStringView(text).left(a).toInt(&okY);
    const int m = QStringView(text).mid(a + 1, b - a - 1).toInt(&okM);
    const int d = QStringView(text).mid(b + 1).toInt(&okD);
    const QDate date(y, m, d);
    if (!okY || !okM || !okD || !date.isValid())
        return std::nullopt;
    return date;
}

// Month 13 of a year is January of the next.
QDate repeatMonthAfter(const QDate &d, int months)
{
    return normalizedDate(d.year(), d.month() + months, 1);
}

std::optional<QDate> nextRuleWeekday(const QDate &base, const QList<int> &values)
{
    QList<int> days;
    for (int v : values)
        if (v >= 1 && v <= 7)
            days.append(v);
    if (days.isEmpty())
        return std::nullopt;
    const int w = base.dayOfWeek();
    for (int v : days)
        if (v > w)
            return base.addDays(v - w);
    return base.addDays(days.first() - w + 7);
}
} // namespace

std::optional<QDate> _findNextMonthRepeatTime(const QDate &base, const QList<int> &values, bool inclusive)
{
    const int last = base.daysInMonth();
    std::optional<QDate> best;
    for (int v : values) {
        const int day = monthValueDay(v, last);
        if (day == 0)
            continue;
        const QDate d(base.year(), base.month(), day);
        const bool kept = inclusive ? d >= base : d > base;
        if (kept && (!best || d < *best))
            best = d;
    }
    return best;
}

std::optional<QDate> _findFirstMonthRepeatTime(const QDate &firstOfMonth, const QList<int> &values)
{
    const int last = firstOfMonth.daysInMonth();
    std::optional<QDate> best;
    for (int v : values) {
        const int day = monthValueDay(v, last);
        if (day == 0)
            continue;
        const QDate d(firstOfMonth.year(), firstOfMonth.month(), day);
        if (!best || d < *best)
            best = d;
    }
    return best;
}

std::optional<QDate> _getNextRepeatTimeForMonth(const QDate &base, const QList<int> &values, bool inclusive)
{
    if (auto d = _findNextMonthRepeatTime(base, values, inclusive))
        return d;
    // A day the next month lacks (the 31st after March) is found in a later
    // month: every valid value has a day within a year.
    for (int months = 1; months <= 12; ++months)
        if (auto d = _findFirstMonthRepeatTime(repeatMonthAfter(base, months), values))
            return d;
    return std::nullopt;
}

std::optional<QDate> _getNextRepeatTimeForYear(const RepeatConfig &repeat, const QDate &base, bool inclusive)
{
    const int y0 = base.year(), m0 = base.month(), d0 = base.day();
    std::optional<QDate> best;
    for (const QString &value : repeat.value) {
        const QStringList parts = value.split(QLatin1Char('-'));
        if (parts.size() < 2)
            continue;
        const int month = ruleValueAsInt(parts[0]);
        const int day = ruleValueAsInt(parts[1]);
        if (month < 1 || month > 12 || day < 1)
            continue;
        // The base day has passed unless it is a start still ahead.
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

std::optional<QDate> _getNextRepeatTimeForStep(
    const RepeatConfig &repeat, const QDate &startDate, const QDate &today)
{
    const int n = std::max(1, repeat.value.isEmpty() ? 1 : ruleValueAsInt(repeat.value.first()));
    if (startDate > today)
        return startDate.addDays(n);
    // Calendar days, not 24-hour spans: a daylight-saving night is no shorter a day.
    const qint64 d = startDate.daysTo(today);
    return startDate.addDays(qint64(n) * (d / n + 1));
}

std::optional<QDate> getNextRepeatTime(const RepeatConfig &repeat, const QString &start, const QDateTime &now)
{
    return getNextRepeatTime(repeat, start, now.toLocalTime().date());
}

std::optional<QDate> getNextRepeatTime(const RepeatConfig &repeat, const QString &start, const QDate &today)
{
    const std::optional<QDate> startDate = parseRepeatStart(start);
    if (!startDate)
        return std::nullopt;
    const bool ahead = today < *startDate;
    const QDate base = ahead ? *startDate : today;
    const QString &type = repeat.type;
    if (type == QLatin1String("day"))
        return base.addDays(1);
    if (type == QLatin1String("week"))
        return nextRuleWeekday(base, ruleIntValues(repeat.value));
    if (type == QLatin1String("month"))
        return _getNextRepeatTimeForMonth(base, ruleIntValues(repeat.value), ahead);
    if (type == QLatin1String("year"))
        return _getNextRepeatTimeForYear(repeat, base, ahead);
    if (type == QLatin1String("bystep"))
        return _getNextRepeatTimeForStep(repeat, *startDate, today);
    if (type == QLatin1String("workday"))
        return HolidayCalendarHelper::getNextLegalWorkday(base);
    return std::nullopt;
}

std::optional<QDate> getNextRepeatTime(const RepeatConfig &repeat, const QString &start)
{
    return getNextRepeatTime(repeat, start, QDateTime::fromMSecsSinceEpoch(nowMs()));
}

QString getRepeatDescription(const RepeatConfig &repeat)
{
    const QString &type = repeat.type;
    QString title;
    if (type == QLatin1String("day"))
        title = S::repeattask_repeat_day();
    else if (type == QLatin1String("week"))
        title = S::repeattask_repeat_week();
    else if (type == QLatin1String("month"))
        title = S::repeattask_repeat_month();
    else if (type == QLatin1String("year"))
        title = S::repeattask_repeat_year();
    else if (type == QLatin1String("bystep")) {
        // A rule without its number runs daily, so it reads as every 1 day.
        const QString n = repeat.value.isEmpty() ? QStringLiteral("1") : repeat.value.first();
        return S::repeattask_repeat_bystep_prefix() + QLatin1Char(' ') + n + QLatin1Char(' ')
            + S::repeattask_repeat_bystep_suffix();
    } else if (type == QLatin1String("workday"))
        return S::repeattask_repeat_legal_workday();
    if (repeat.value.isEmpty())
        return title;

    QStringList parts;
    parts.reserve(repeat.value.size());
    for (const QString &value : repeat.value) {
        if (type == QLatin1String("month")) {
            const int v = ruleValueAsInt(value);
            if (v == 32)
                parts << S::last_date_of_month();
            else if (v == 291)
                parts << QStringLiteral("29+");
            else if (v == 301)
                parts << QStringLiteral("30+");
            else
                parts << QString::number(v);
        } else if (type == QLatin1String("week")) {
            const int v = ruleValueAsInt(value);
            // A number that names no weekday is shown as stored.
            parts << (v >= 1 && v <= 7 ? getWeeks().at(v - 1) : value);
        } else {
            parts << value;
        }
    }
    return title + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString getRepeatEnd(const std::optional<RepeatEnd> &end)
{
    if (!end)
        return S::repeattask_end_never();
    if (end->count > 0)
        return S::repeattask_end_by_count_prefix() + QLatin1Char(' ') + QString::number(end->count)
            + QLatin1Char(' ') + S::repeattask_end_by_count_suffix();
    if (end->byDate())
        return S::repeattask_end_by_date_prefix() + QLatin1Char(' ') + *end->date + QLatin1Char(' ')
            + S::repeattask_end_by_date_suffix();
    return S::not_support();
}
