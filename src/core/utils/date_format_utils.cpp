/*
 * Words the time elapsed since a moment, trying minutes, then hours, then the plain local date and
 * time.
 */
#include "core/utils/date_format_utils.h"

#include "common/time/clock.h"
#include "utils/date_utils.h"

QString DateFormatUtils::formatTimeAgo(const QDateTime &time)
{
    // Whole units, fractions dropped toward zero.
    const qint64 elapsedMs = Clock::instance().nowMs() - time.toMSecsSinceEpoch();
    // A future moment gives a negative count and lands here as well.
    if (elapsedMs / 1000 < 60)
        return QStringLiteral("刚刚");
    const qint64 minutes = elapsedMs / 60000;
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("分钟前");
    const qint64 hours = elapsedMs / 3600000;
    // 3 hours 59 minutes still reads as 3 hours; from 4 full hours the date is shown.
    if (hours < 4)
        return QString::number(hours) + QStringLiteral("小时前");
    const QDateTime local = time.toLocalTime();
    return format2Date(local) + QLatin1Char(' ') + format2Time(local);
}
