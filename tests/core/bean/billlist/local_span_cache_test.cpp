#include "bean/billlist/local_span_cache.h"

#include "common/time/local_date.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace {

// Chile's rule: both changes at 24:00, so the spring day has no midnight and
// the autumn one repeats the hour before it.
constexpr const char *kMidnightChangeTz = "<-04>4<-03>,M9.1.6/24,M4.1.6/24";
// Changes at 00:00 on 1 March and 1 September: a month without its midnight.
constexpr const char *kMonthStartChangeTz = "XST3XDT,J60/0,J244/0";

struct WalkCase {
    const char *name;
    const char *tz;
    LocalSpanCache::Unit unit;
    int fromYear, fromMonth, fromDay;
    int days;
};

bool sameOnCalendar(LocalSpanCache::Unit unit, qint64 a, qint64 b)
{
    const QDate x = fromSeconds(a).date(), y = fromSeconds(b).date();
    return unit == LocalSpanCache::Unit::day ? x == y : x.year() == y.year() && x.month() == y.month();
}

// Walks times in both directions with several strides, asking as the list
// rebuild does (each time against the one before it), and compares every
// answer with the calendar.
TEST(LocalSpanCacheTest, AgreesWithTheCalendarAcrossClockChanges)
{
    using U = LocalSpanCache::Unit;
    const WalkCase cases[] = {
        { "Berlin spring", kBerlinTz, U::day, 2024, 3, 29, 4 },
        { "Berlin autumn", kBerlinTz, U::day, 2024, 10, 25, 4 },
        { "Auckland autumn", kAucklandTz, U::day, 2024, 4, 5, 4 },
        { "midnight skipped", kMidnightChangeTz, U::day, 2024, 9, 5, 5 },
        { "midnight repeated", kMidnightChangeTz, U::day, 2024, 4, 4, 5 },
        { "month start skipped", kMonthStartChangeTz, U::month, 2024, 1, 20, 50 },
        { "month start repeated", kMonthStartChangeTz, U::month, 2024, 8, 10, 40 },
        { "months over the year end", kBerlinTz, U::month, 2023, 11, 20, 80 },
    };
    const qint64 strides[] = { 20 * 60, 7 * 3600, 25 * 3600 };
    for (const WalkCase &c : cases) {
        ScopedTimeZone zone(c.tz);
        const qint64 from = localSeconds(c.fromYear, c.fromMonth, c.fromDay);
        const qint64 to = from + qint64(c.days) * 86400;
        for (qint64 stride : strides) {
            for (bool backwards : { false, true }) {
                LocalSpanCache cache(c.unit);
                qint64 previous = backwards ? to : from;
                for (qint64 t = previous; backwards ? t >= from : t <= to;
                     t += backwards ? -stride : stride) {
                    ASSERT_EQ(cache.same(t, previous), sameOnCalendar(c.unit, t, previous))
                        << c.name << " stride " << stride << (backwards ? " backwards" : "") << " at "
                        << fromSeconds(t).toString(Qt::ISODate).toStdString() << " after "
                        << fromSeconds(previous).toString(Qt::ISODate).toStdString();
                    previous = t;
                }
            }
        }
    }
}

// The spans one walk finds serve the next walk, of the same cache or of one
// made later on the thread, only in the zone they were found in.
TEST(LocalSpanCacheTest, SpansKeptForTheNextWalkFollowTheZone)
{
    LocalSpanCache cache(LocalSpanCache::Unit::day);
    const auto walkOnly = [](LocalSpanCache &walker, const char *zoneName) {
        const qint64 from = QDateTime(QDate(2024, 3, 4), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        qint64 previous = from;
        for (qint64 t = from; t < from + 4 * 86400; t += 5 * 3600) {
            ASSERT_EQ(walker.same(t, previous), sameOnCalendar(LocalSpanCache::Unit::day, t, previous))
                << zoneName << " at " << fromSeconds(t).toString(Qt::ISODate).toStdString();
            previous = t;
        }
    };
    const auto walk = [&walkOnly](LocalSpanCache &walker, const char *zoneName) {
        walker.startWalk();
        walkOnly(walker, zoneName);
    };
    // A new cache starts its first walk without being told.
    const auto walkNew = [&walkOnly](const char *zoneName) {
        LocalSpanCache fresh(LocalSpanCache::Unit::day);
        walkOnly(fresh, zoneName);
    };
    {
        ScopedTimeZone berlin(kBerlinTz);
        walk(cache, "Berlin");
        walk(cache, "Berlin again");
        walkNew("Berlin, a new cache");
    }
    {
        ScopedTimeZone auckland(kAucklandTz);
        walkNew("Auckland, a new cache");
        walk(cache, "Auckland");
    }
    ScopedTimeZone berlin(kBerlinTz);
    walk(cache, "Berlin after Auckland");
    walkNew("Berlin after Auckland, a new cache");
}

} // namespace
