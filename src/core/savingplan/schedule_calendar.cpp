#include "core/savingplan/schedule_calendar.h"

#include "common/time/local_date.h"

#include <ctime>
#include <optional>

namespace {
constexpr qint64 kUnixEpochJulianDay = 2440588;

bool localFields(qint64 seconds, std::tm *out)
{
    const std::time_t t = std::time_t(seconds);
#ifdef Q_OS_WIN
    return localtime_s(out, &t) == 0;
#else
    return localtime_r(&t, out) != nullptr;
#endif
}

// The local clock's lead on UTC at that instant.
std::optional<qint64> offsetAt(qint64 seconds)
{
    std::tm tm {};
    if (!localFields(seconds, &tm))
        return std::nullopt;
    const QDate d(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    const qint64 wall
        = (d.toJulianDay() - kUnixEpochJulianDay) * 86400 + tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    return wall - seconds;
}
} // namespace

QDate ScheduleCalendar::localDate(qint64 seconds)
{
    std::tm tm {};
    if (!localFields(seconds, &tm))
        return fromSeconds(seconds).date();
    return QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

qint64 ScheduleCalendar::localMidnight(const QDate &date)
{
    const qint64 wall = (date.toJulianDay() - kUnixEpochJulianDay) * 86400;
    // Two rounds settle the offset on either side of a change.
    if (const auto first = offsetAt(wall)) {
        if (const auto second = offsetAt(wall - *first)) {
            const qint64 t = wall - *second;
            if (offsetAt(t) == second)
                return t;
        }
    }
    // Midnight falls in a gap of the clock: Qt's rule decides.
    return toSeconds(date.startOfDay());
}
