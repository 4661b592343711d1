#include "core/cycle/repeattask/holiday_calendar_helper.h"

#include "common/time/clock.h"
#include "core/kv/kv.h"
#include "core/network/api/repeat_task_api.h"
#include "core/session/session_context.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <map>

namespace {
// A year's calendar as received, and its days by Julian day for the lookups
// a list of tasks makes (up to 370 per working-day task).
struct HolidayYearCalendar {
    Json raw;
    QHash<qint64, bool> holidays;
};

std::map<int, HolidayYearCalendar> &holidayMemoryCache()
{
    static std::map<int, HolidayYearCalendar> cache;
    return cache;
}

QString holidayKvKey(int year)
{
    return QStringLiteral("holiday_calendar_") + QString::number(year);
}

// Only keys in the exact written form of that year can ever be looked up;
// an entry whose "holiday" is not a boolean leaves the day to the week.
HolidayYearCalendar indexHolidayYear(int year, Json raw)
{
    HolidayYearCalendar cal;
    for (auto it = raw.begin(); it != raw.end(); ++it) {
        const QDate d = QDate::fromString(fromStd(it.key()), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid() || d.year() != year || HolidayCalendarHelper::_formatDate(d) != fromStd(it.key()))
            continue;
        if (!it.value().is_object())
            continue;
        const auto h = it.value().find("holiday");
        if (h != it.value().end() && h->is_boolean())
            cal.holidays.insert(d.toJulianDay(), h->get<bool>());
    }
    cal.raw = std::move(raw);
    return cal;
}

const HolidayYearCalendar *holidayCalendarOf(int year)
{
    const auto &cache = holidayMemoryCache();
    const auto it = cache.find(year);
    if (it == cache.end() || it->second.raw.empty())
        return nullptr;
    return &it->second;
}

bool isWorkdayIn(const HolidayYearCalendar &cal, const QDate &date)
{
    const auto it = cal.holidays.constFind(date.toJulianDay());
    if (it != cal.holidays.constEnd())
        return !it.value();
    return date.dayOfWeek() <= 5;
}
} // namespace

QString HolidayCalendarHelper::_formatDate(const QDate &date)
{
    return QString::number(date.year()) + QLatin1Char('-')
        + QString::number(date.month()).rightJustified(2, u'0') + QLatin1Char('-')
        + QString::number(date.day()).rightJustified(2, u'0');
}

bool HolidayCalendarHelper::isLegalWorkday(const QDate &date)
{
    const HolidayYearCalendar *cal = holidayCalendarOf(date.year());
    return cal && isWorkdayIn(*cal, date);
}

std::optional<QDate> HolidayCalendarHelper::getNextLegalWorkday(const QDate &date)
{
    const qint64 last = date.toJulianDay() + 370;
    qint64 jd = date.toJulianDay() + 1;
    while (jd <= last) {
        const QDate d = QDate::fromJulianDay(jd);
        const HolidayYearCalendar *cal = holidayCalendarOf(d.year());
        if (!cal) {
            // No day of that year is a working day.
            jd = QDate(d.year() + 1, 1, 1).toJulianDay();
            continue;
        }
        if (isWorkdayIn(*cal, d))
            return d;
        ++jd;
    }
    return std::nullopt;
}

QList<int> HolidayCalendarHelper::getYearsForRepeatTaskList(const QDate &today)
{
    QList<int> years { today.year() };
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
        if (!holidayCalendarOf(year)) {
            if (std::optional<Json> stored = _loadFromKV(year); stored && !stored->empty())
                holidayMemoryCache()[year] = indexHolidayYear(year, std::move(*stored));
        }
        if (!holidayCalendarOf(year))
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
        if (it == byYear.end() || !it->is_object())
            continue;
        Json calendar = *it;
        holidayMemoryCache()[year] = indexHolidayYear(year, calendar);
        co_await _saveToKV(year, std::move(calendar));
    }
    co_return true;
}

void HolidayCalendarHelper::resetForTest()
{
    holidayMemoryCache().clear();
}
