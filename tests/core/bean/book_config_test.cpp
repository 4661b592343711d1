/*
 * Pins how a range text such as "m5" becomes a start day, and how that day shapes time bounds,
 * display text and the current period. Parsing comes first: the constructor and setRangeValue()
 * fill range and startDay, and the static functions then take an optional configuration and fall
 * back to calendar months without one. Expected bounds come from at(), which uses a fixed offset,
 * while the code under test works in the zone set by ScopedTimeZone. That zone, and in the last
 * test the clock too, must be in place before a bound or period is computed.
 */
#include "bean/book_config.h"

#include "bean/filter/date_filter.h"
#include "common/time/local_date.h"
#include "support/scoped_clock.h"
#include "support/scoped_time_zone.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Unix seconds of a wall-clock time at a fixed offset from UTC, worked out
// without the local zone, so a wrong local conversion cannot hide.
qint64 at(int y, int mo, int d, int h, int mi, int s, int offsetHours)
{
    // The offset is given in hours and QTimeZone wants seconds, so 13 becomes 46800.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone(offsetHours * 3600)).toSecsSinceEpoch();
}

TEST(BookConfig, RangeValues)
{
    // Only a readable day after the "m" moves startDay; the other rows stay at 1. "mx" is still
    // kept as a range, whereas "w" and the empty text leave no range at all.
    struct Case {
        const char *value;
        std::optional<QString> range;
        int startDay;
    } cases[] = {
        { "m1", QStringLiteral("m1"), 1 }, // kept as written, calendar months
        { "mx", QStringLiteral("mx"), 1 },
        { "m2", QStringLiteral("m2"), 2 },
        { "m28", QStringLiteral("m28"), 28 },
        { "q", QStringLiteral("q"), 1 },
        { "y", QStringLiteral("y"), 1 },
        { "all", QStringLiteral("all"), 1 },
        { "w", std::nullopt, 1 },
        { "", std::nullopt, 1 },
    };
    for (const Case &c : cases) {
        const BookConfig config { QString::fromLatin1(c.value) };
        EXPECT_EQ(config.range, c.range) << c.value;
        EXPECT_EQ(config.startDay, c.startDay) << c.value;
    }
    EXPECT_FALSE(BookConfig(std::nullopt).range);
}

TEST(BookConfig, SetRangeValueOnAnExistingConfiguration)
{
    BookConfig c(QStringLiteral("m5"));
    c.setRangeValue(QStringLiteral("mx")); // unreadable: the range stays, the day resets
    EXPECT_EQ(c.range, "m5");
    EXPECT_EQ(c.startDay, 1);
    // A readable value replaces both fields, and nullopt clears the range and puts the day back to
    // 1, so no day outlives the range it came from.
    c.setRangeValue(QStringLiteral("m12"));
    EXPECT_EQ(c.startDay, 12);
    c.setRangeValue(std::nullopt);
    EXPECT_FALSE(c.range);
    EXPECT_EQ(c.startDay, 1);
}

TEST(BookConfig, Predicates)
{
    EXPECT_TRUE(BookConfig(QStringLiteral("all")).isAll());
    EXPECT_FALSE(BookConfig(QStringLiteral("y")).isAll());
    EXPECT_TRUE(BookConfig(QStringLiteral("m5")).isCustomMonth());
    // "m1" counts as a custom month although its start day is the same as that of a calendar
    // month.
    EXPECT_TRUE(BookConfig(QStringLiteral("m1")).isCustomMonth());
    EXPECT_FALSE(BookConfig(QStringLiteral("q")).isCustomMonth());
    EXPECT_FALSE(BookConfig().isCustomMonth());
}

TEST(BookConfig, JsonForms)
{
    EXPECT_EQ(BookConfig(QStringLiteral("m5")).toJson().dump(), R"({"range":"m5"})");
    // Without a range the whole configuration is written as null, not as an object holding a null
    // range.
    EXPECT_TRUE(BookConfig().toJson().is_null());
    EXPECT_TRUE(BookConfig(QStringLiteral("w")).toJson().is_null());

    const auto read = BookConfig::fromJson(Json::parse(R"({"range":"m15"})"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->startDay, 15);
    // Null and an empty object give no configuration, but an object with other keys gives one
    // whose range is unset. Callers therefore have to check both levels.
    EXPECT_FALSE(BookConfig::fromJson(Json()));
    EXPECT_FALSE(BookConfig::fromJson(Json::object()));
    const auto noRange = BookConfig::fromJson(Json::parse(R"({"other":1})"));
    ASSERT_TRUE(noRange);
    EXPECT_FALSE(noRange->range);
}

TEST(BookConfig, BuildRangeValue)
{
    // Day 1 is the plain calendar month and needs no range text, and 0 is treated alike. From 15
    // on the examples give text that the constructor reads back to the same day.
    EXPECT_FALSE(BookConfig::buildRangeValue(1));
    EXPECT_FALSE(BookConfig::buildRangeValue(0));
    EXPECT_EQ(BookConfig::buildRangeValue(15), "m15");
    EXPECT_EQ(BookConfig(BookConfig::buildRangeValue(28)).startDay, 28);
}

TEST(BookConfig, MonthBoundsAcrossDaylightSavingAndYearEnds)
{
    // The bounds are local times, so the zone has to be set before they are computed; the expected
    // values do not depend on it.
    const ScopedTimeZone tz(kBerlinTz);
    const std::optional<BookConfig> day5 = BookConfig(QStringLiteral("m5"));
    // The end is the last second inside the period, not the first one after it. The custom March
    // runs from 5 March at +1 to 4 April at +2, which is 31 days less one hour: 2674799 seconds
    // from start to end. Adding a fixed number of seconds per day would miss this.
    struct Case {
        const char *name;
        int year, month;
        std::optional<BookConfig> config;
        qint64 start, end;
    } cases[] = {
        // Summer time starts on 31 March 2024 inside the custom month.
        { "March from day 5", 2024, 3, day5, at(2024, 3, 5, 0, 0, 0, 1), at(2024, 4, 4, 23, 59, 59, 2) },
        // Summer time ends on 27 October 2024.
        { "October from day 5", 2024, 10, day5, at(2024, 10, 5, 0, 0, 0, 2), at(2024, 11, 4, 23, 59, 59, 1) },
        { "December from day 5", 2024, 12, day5, at(2024, 12, 5, 0, 0, 0, 1), at(2025, 1, 4, 23, 59, 59, 1) },
        { "calendar March", 2024, 3, std::nullopt, at(2024, 3, 1, 0, 0, 0, 1),
            at(2024, 3, 31, 23, 59, 59, 2) },
        { "calendar December", 2024, 12, std::nullopt, at(2024, 12, 1, 0, 0, 0, 1),
            at(2024, 12, 31, 23, 59, 59, 1) },
        { "quarter is a calendar month", 2024, 10, BookConfig(QStringLiteral("q")),
            at(2024, 10, 1, 0, 0, 0, 2), at(2024, 10, 31, 23, 59, 59, 1) },
    };
    for (const Case &c : cases) {
        const auto r = BookConfig::getTimeRangeInSec(c.year, c.month, c.config);
        EXPECT_EQ(r[0], c.start) << c.name;
        EXPECT_EQ(r[1], c.end) << c.name;
    }
}

TEST(BookConfig, BoundsByDateFilter)
{
    // Auckland is at +13 on all four dates tested here, far enough from UTC that bounds worked out
    // in UTC would differ by 13 hours.
    const ScopedTimeZone tz(kAucklandTz);
    const std::optional<BookConfig> day5 = BookConfig(QStringLiteral("m5"));
    const auto month = BookConfig::getTimeRangeByDateFilter(DateFilter::create(2024, 12), day5);
    EXPECT_EQ(month[0], at(2024, 12, 5, 0, 0, 0, 13));
    EXPECT_EQ(month[1], at(2025, 1, 4, 23, 59, 59, 13));
    // A year ignores the custom month start.
    const auto year = BookConfig::getTimeRangeByDateFilter(DateFilter::newYearFilter(2024), day5);
    EXPECT_EQ(year[0], at(2024, 1, 1, 0, 0, 0, 13));
    EXPECT_EQ(year[1], at(2024, 12, 31, 23, 59, 59, 13));
}

TEST(BookConfig, RangeDisplayOfCustomMonth)
{
    // A default-constructed QLocale holds the current default, which is put back before the
    // checks. The date texts depend on the locale, so it is fixed to US English while they are
    // built.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::optional<BookConfig> day5 = BookConfig(QStringLiteral("m5"));
    const auto full = BookConfig::getRangDisplay(day5, 2025, 3);
    // The last argument asks for the short form without years. Month 12 also shows the end passing
    // into January.
    const auto simply = BookConfig::getRangDisplay(day5, 2025, 12, true);
    const auto calendar = BookConfig::getRangDisplay(BookConfig(QStringLiteral("y")), 2025, 3);
    const auto none = BookConfig::getRangDisplay(std::nullopt, 2025, 3);
    QLocale::setDefault(saved);
    EXPECT_EQ(full, "3/5/2025 ~ 4/4/2025");
    EXPECT_EQ(simply, "Dec 5 ~ Jan 4");
    EXPECT_FALSE(calendar);
    EXPECT_FALSE(none);
}

TEST(BookConfig, CurrentPeriodOfTheHomeView)
{
    const ScopedTimeZone tz(kBerlinTz);
    // The clock takes milliseconds, hence the factor 1000. Returning it by pointer lets each case
    // hold its own clock for one pass of the loop and release it before the next one is made.
    const auto nowAt = [](int y, int mo, int d, int h, int mi, int s) {
        return std::make_unique<ScopedManualClock>(localSeconds(y, mo, d, h, mi, s) * 1000);
    };
    const std::optional<BookConfig> day28 = BookConfig(QStringLiteral("m28"));
    // A date before the start day belongs to the month before: with day 28, 27 March 23:59:59 is
    // still February's period, and one second later March's begins. In January this also steps the
    // year back, so 3 January 2025 with day 5 gives December 2024.
    struct Case {
        const char *name;
        int y, mo, d, h, mi, s;
        std::optional<BookConfig> config;
        DateFilter expected;
    } cases[] = {
        { "day before the start", 2025, 3, 27, 23, 59, 59, day28, DateFilter::create(2025, 2) },
        { "start day midnight", 2025, 3, 28, 0, 0, 0, day28, DateFilter::create(2025, 3) },
        { "January before the start", 2025, 1, 3, 12, 0, 0, BookConfig(QStringLiteral("m5")),
            DateFilter::create(2024, 12) },
        { "year", 2025, 3, 1, 12, 0, 0, BookConfig(QStringLiteral("y")), DateFilter::newYearFilter(2025) },
        { "all", 2025, 3, 1, 12, 0, 0, BookConfig(QStringLiteral("all")), DateFilter() },
        { "quarter", 2025, 3, 1, 12, 0, 0, BookConfig(QStringLiteral("q")), DateFilter::create(2025, 3) },
        { "none", 2025, 3, 1, 12, 0, 0, std::nullopt, DateFilter::create(2025, 3) },
    };
    for (const Case &c : cases) {
        const auto clock = nowAt(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_TRUE(BookConfig::currentPeriod(c.config) == c.expected) << c.name;
    }
}

} // namespace
