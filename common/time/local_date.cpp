/*
 * Builds local dates and times from fields that may be out of range, carrying seconds into days
 * and months into years. floorDiv makes the carry work for negative fields too.
 */
#include "common/time/local_date.h"

#include <QTimeZone>

namespace {
// Floor division that rounds toward negative infinity.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
} // namespace

QDate normalizedDate(int year, int month, int day)
{
    const qint64 m0 = qint64(month) - 1;
    // Month 0 of 2026 gives m0 = -1 and a quotient of -1, so December 2025; truncating division
    // would leave month 0.
    const qint64 y = year + floorDiv(m0, 12);
    const int m = int(m0 - floorDiv(m0, 12) * 12) + 1;
    return QDate(int(y), m, 1).addDays(qint64(day) - 1);
}

QDateTime localDateTime(int year, int month, int day, int hour, int minute, int second)
{
    const qint64 total = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    const qint64 dayShift = floorDiv(total, 86400);
    const qint64 inDay = total - dayShift * 86400;
    const QDate date = normalizedDate(year, month, day).addDays(dayShift);
    const QTime time(int(inDay / 3600), int(inDay / 60 % 60), int(inDay % 60));
    return QDateTime(date, time, Qt::LocalTime);
}

qint64 localSeconds(int year, int month, int day, int hour, int minute, int second)
{
    return toSeconds(localDateTime(year, month, day, hour, minute, second));
}

QDateTime fromSeconds(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
}

qint64 toSeconds(const QDateTime &dateTime)
{
    // Rounds down before 1970 too: -1 ms is second -1, not 0.
    return floorDiv(dateTime.toMSecsSinceEpoch(), 1000);
}
