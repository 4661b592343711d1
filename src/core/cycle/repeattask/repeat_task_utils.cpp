/*
 * Turns a repeat task's rule into what a list row shows: the next run date, one line describing
 * the rule and one for its end. The date overloads narrow step by step, from the clock to a moment
 * to a local date, and the last one asks RepeatRule with the holiday calendar. The texts come from
 * localized strings and the rule's stored values.
 */
#include "core/cycle/repeattask/repeat_task_utils.h"

#include "common/json/json_field.h"
#include "common/rules/repeat_rule.h"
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

} // namespace

std::optional<QDate> getNextRepeatTime(const RepeatConfig &repeat, const QString &start, const QDateTime &now)
{
    // The zone matters here: 20:00 UTC is already the next day at UTC+8, so the date is taken only
    // after the conversion.
    return getNextRepeatTime(repeat, start, now.toLocalTime().date());
}

std::optional<QDate> getNextRepeatTime(const RepeatConfig &repeat, const QString &start, const QDate &today)
{
    // A start text that doesn't parse gives no date, and the rule is never asked.
    const std::optional<QDate> startDate = RepeatRule::parseDate(start);
    if (!startDate)
        return std::nullopt;
    // A working-day rule waiting for a year the app has not loaded shows no date.
    return RepeatRule::nextRun(repeat.toJson(), *startDate, today, HolidayCalendarHelper::calendar()).date;
}

std::optional<QDate> getNextRepeatTime(const RepeatConfig &repeat, const QString &start)
{
    return getNextRepeatTime(repeat, start, QDateTime::fromMSecsSinceEpoch(nowMs()));
}

// Step and workday rules return early, so only the other types reach the value list in
// parentheses. An unknown type leaves the title empty: its values then show as a bare "(a,b)", and
// without values the line is empty.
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
            // 32, 291 and 301 lie above every real day number, so they can't be mistaken for a day
            // of the month.
            if (v == 32)
                parts << S::last_date_of_month();
            else if (v == 291)
                parts << QStringLiteral("29+");
            else if (v == 301)
                parts << QStringLiteral("30+");
            else
                parts << QString::number(v);
        } else if (type == QLatin1String("week")) {
            // Text that is no number reads as 0 and so falls to the stored form; the range check
            // also keeps the index v - 1 within 0 to 6.
            const int v = ruleValueAsInt(value);
            // A number that names no weekday is shown as stored.
            parts << (v >= 1 && v <= 7 ? getWeeks().at(v - 1) : value);
        } else {
            // Values of the remaining types are joined exactly as stored.
            parts << value;
        }
    }
    return title + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString getRepeatEnd(const std::optional<RepeatEnd> &end)
{
    if (!end)
        return S::repeattask_end_never();
    // A positive count wins when a date is set too. A count of 0 falls through to the date, and an
    // end with neither shows the "not supported" text.
    if (end->count > 0)
        return S::repeattask_end_by_count_prefix() + QLatin1Char(' ') + QString::number(end->count)
            + QLatin1Char(' ') + S::repeattask_end_by_count_suffix();
    if (end->byDate())
        return S::repeattask_end_by_date_prefix() + QLatin1Char(' ') + *end->date + QLatin1Char(' ')
            + S::repeattask_end_by_date_suffix();
    return S::not_support();
}
