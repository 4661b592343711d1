/*
 * Checks the text for how long ago a time was: just now, whole minutes, whole hours, and from four
 * hours on the local date and time. The zone is fixed to Berlin and the clock is set by hand,
 * since both decide the text.
 */
#include "core/utils/date_format_utils.h"

#include "support/scoped_clock.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatTimeAgo, RelativeTextsThenTheLocalDateAndTime)
{
    ScopedTimeZone tz(kBerlinTz);
    const QDateTime then(QDate(2024, 3, 5), QTime(9, 5, 7), Qt::LocalTime);
    const qint64 t = then.toMSecsSinceEpoch();
    struct Case {
        qint64 elapsedMs;
        const char *text;
    } cases[] = {
        { 0, "刚刚" },
        { 59000, "刚刚" },
        { 59999, "刚刚" },
        { -300000, "刚刚" }, // in the future
        { 60000, "1分钟前" },
        { 61000, "1分钟前" },
        { 59 * 60000 + 59000, "59分钟前" },
        { 3600000, "1小时前" },
        { 3 * 3600000 + 59 * 60000, "3小时前" },
        { 4 * 3600000 - 1, "3小时前" },
        { 4 * 3600000, "2024-03-05 09:05" },
        { 40LL * 24 * 3600000, "2024-03-05 09:05" },
    };
    for (const auto &c : cases) {
        ScopedManualClock clock(t + c.elapsedMs);
        EXPECT_EQ(DateFormatUtils::formatTimeAgo(then).toStdString(), c.text) << c.elapsedMs;
    }
}

TEST(FormatTimeAgo, DateTextIsLocalWhateverZoneTheTimeCarries)
{
    ScopedTimeZone tz(kBerlinTz);
    // Berlin is one hour ahead of UTC in winter, so 23:30 on 31 December reads 00:30 on 1 January
    // of the next year.
    const QDateTime utc(QDate(2024, 12, 31), QTime(23, 30), Qt::UTC);
    ScopedManualClock clock(utc.toMSecsSinceEpoch() + 5 * 3600000LL);
    EXPECT_EQ(DateFormatUtils::formatTimeAgo(utc), "2025-01-01 00:30");
}

} // namespace
