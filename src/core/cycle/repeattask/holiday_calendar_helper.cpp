/*
 * Answers which days are working days from a calendar held in memory, and fills that calendar year
 * by year. Syncing tries memory first, then the key-value store, then the server, and a year
 * fetched from the server is written to both. The day queries read memory only, so a sync must
 * have finished before they can tell anything about a year.
 */
#include "core/cycle/repeattask/holiday_calendar_helper.h"

#include "common/time/clock.h"
#include "core/kv/kv.h"
#include "core/network/api/repeat_task_api.h"
#include "core/session/session_context.h"

#include <QDateTime>
#include <QStringList>

namespace {
RepeatRule::WorkdayCalendar &holidayMemoryCache()
{
    static RepeatRule::WorkdayCalendar cache;
    return cache;
}

QString holidayKvKey(int year)
{
    return QStringLiteral("holiday_calendar_") + QString::number(year);
}
} // namespace

// The reference is to the live cache, so a later sync or reset shows through it.
const RepeatRule::WorkdayCalendar &HolidayCalendarHelper::calendar()
{
    return holidayMemoryCache();
}

QString HolidayCalendarHelper::_formatDate(const QDate &date)
{
    return QString::number(date.year()) + QLatin1Char('-')
        + QString::number(date.month()).rightJustified(2, u'0') + QLatin1Char('-')
        + QString::number(date.day()).rightJustified(2, u'0');
}

bool HolidayCalendarHelper::isLegalWorkday(const QDate &date)
{
    // A year that isn't held gives false, the same answer as a day off.
    return holidayMemoryCache().isWorkday(date).value_or(false);
}

std::optional<QDate> HolidayCalendarHelper::getNextLegalWorkday(const QDate &date)
{
    // The search starts the day after and covers 370 days, so it ends even if no working day turns
    // up.
    const qint64 last = date.toJulianDay() + 370;
    qint64 jd = date.toJulianDay() + 1;
    while (jd <= last) {
        const QDate d = QDate::fromJulianDay(jd);
        const std::optional<bool> work = holidayMemoryCache().isWorkday(d);
        if (!work) {
            // No day of that year is a working day.
            jd = QDate(d.year() + 1, 1, 1).toJulianDay();
            continue;
        }
        if (*work)
            return d;
        ++jd;
    }
    return std::nullopt;
}

QList<int> HolidayCalendarHelper::getYearsForRepeatTaskList(const QDate &today)
{
    QList<int> years { today.year() };
    // December also needs the next year, since the next working day may fall in January.
    if (today.month() == 12)
        years << today.year() + 1;
    return years;
}

QList<int> HolidayCalendarHelper::getYearsForRepeatTaskList()
{
    return getYearsForRepeatTaskList(QDateTime::fromMSecsSinceEpoch(nowMs()).date());
}

QCoro::Task<bool> HolidayCalendarHelper::syncForRepeatTaskList()
{
    co_return co_await syncYearsIfNeeded(getYearsForRepeatTaskList());
}

QCoro::Task<bool> HolidayCalendarHelper::syncYearsIfNeeded(QList<int> years)
{
    QList<int> missing;
    for (int year : years) {
        if (!holidayMemoryCache().holdsYear(year)) {
            if (std::optional<Json> stored = _loadFromKV(year))
                holidayMemoryCache().setYear(year, *stored);
        }
        // The cache is asked again after the stored text was applied, so only years it really
        // holds are left out of the request.
        if (!holidayMemoryCache().holdsYear(year))
            missing << year;
    }
    if (missing.isEmpty())
        co_return true;
    co_return co_await _fetchFromServer(missing);
}

std::optional<Json> HolidayCalendarHelper::_loadFromKV(int year)
{
    const std::optional<QString> text = KV::getSysString(holidayKvKey(year));
    if (!text || text->isEmpty())
        return std::nullopt;
    const Json parsed = parseJsonOrDiscarded(*text);
    // Text that can't be parsed or isn't an object counts as nothing stored, which sends the year
    // to the server.
    if (!parsed.is_object())
        return std::nullopt;
    return parsed;
}

QCoro::Task<void> HolidayCalendarHelper::_saveToKV(int year, Json calendar)
{
    co_await KV::saveSysString(holidayKvKey(year), dumpJsonText(calendar));
}

QCoro::Task<bool> HolidayCalendarHelper::_fetchFromServer(QList<int> years)
{
    QStringList texts;
    for (int y : years)
        texts << QString::number(y);
    const auto result = co_await RepeatTaskAPI().holidays(
        SessionContext::instance().loginUserId(), texts.join(QLatin1Char(',')));
    if (!result.isSuccess() || !result.data)
        co_return false;
    const Json &byYear = *result.data;
    for (int year : years) {
        const auto it = byYear.find(toStd(QString::number(year)));
        // A year the reply lacks is passed over and stays missing, so the next sync asks for it
        // again. The result is still true: it says that the server answered, not that every year
        // arrived.
        if (it == byYear.end() || !it->is_object())
            continue;
        // Memory is set before the save suspends, so queries made in the meantime already see the
        // year.
        holidayMemoryCache().setYear(year, *it);
        co_await _saveToKV(year, *it);
    }
    co_return true;
}

void HolidayCalendarHelper::resetForTest()
{
    holidayMemoryCache().clear();
}
