/*
 * Covers the credit settings of an account: reading and writing them, interpreting the repayment
 * rule, and working out the next repayment date. A rule is either a day of the month ("5") or a
 * number of days after the statement day ("5d"), and the date tests depend on this distinction.
 * Those tests fix the time zone and the current time through TzGuard, so the guard must exist and
 * setNow must run before a date is computed.
 */
#include "bean/credit_info.h"
#include "support/json_text.h"

#include "core/core/l10n/text_state_guard.h"
#include "generated/l10n/s_base.h"
#include "tz_guard.h"

#include <gtest/gtest.h>

namespace {

TEST(CreditInfoReader, RepaymentRuleForms)
{
    // Rules are normalised on reading: leading zeros go ("05d" becomes "5d"), fractions are cut
    // off, and zero, negative or non-numeric rules become none. The paydate key counts only when
    // paydate2 is missing; a null paydate2 still hides a paydate of 9.
    const std::pair<const char *, std::optional<QString>> cases[] = {
        { R"({"paydate2":"5d"})", QStringLiteral("5d") },
        { R"({"paydate2":"05d"})", QStringLiteral("5d") },
        { R"({"paydate2":"0d"})", std::nullopt },
        { R"({"paydate2":"abcd"})", std::nullopt },
        { R"({"paydate2":"abc"})", std::nullopt },
        { R"({"paydate2":"12"})", QStringLiteral("12") },
        { R"({"paydate2":"007"})", QStringLiteral("7") },
        { R"({"paydate2":12})", QStringLiteral("12") },
        { R"({"paydate2":12.7})", QStringLiteral("12") },
        { R"({"paydate2":"-3"})", std::nullopt },
        { R"({"paydate2":null,"paydate":9})", std::nullopt },
        { R"({"paydate2":"5d","paydate":9})", QStringLiteral("5d") },
        { R"({"paydate":12})", QStringLiteral("12") },
        { R"({"paydate":"12"})", QStringLiteral("12") },
        { R"({"paydate":null})", std::nullopt },
        { R"({"paydate":0})", std::nullopt },
        { R"({})", std::nullopt },
    };
    for (const auto &[map, rule] : cases)
        EXPECT_EQ(CreditInfo::fromJson(j(map)).paydate, rule) << map;
}

TEST(CreditInfoReader, DefaultsAndTolerantNumbers)
{
    const CreditInfo empty = CreditInfo::fromJson(j("{}"));
    EXPECT_EQ(empty.statedate, -1);
    EXPECT_EQ(empty.limit, -1.0);
    EXPECT_EQ(empty.statein, 0);
    EXPECT_FALSE(empty.shareid);

    // Explicit nulls must give the same defaults as missing keys, with -1 standing for a statement
    // day or limit that is not set.
    const CreditInfo nulls
        = CreditInfo::fromJson(j(R"({"statedate":null,"limit":null,"statein":null,"shareid":null})"));
    EXPECT_EQ(nulls.statedate, -1);
    EXPECT_EQ(nulls.limit, -1.0);
    EXPECT_EQ(nulls.statein, 0);
    EXPECT_FALSE(nulls.shareid);

    const CreditInfo texts = CreditInfo::fromJson(
        j(R"({"statedate":"25","limit":"8000.5","statein":"1","shareid":"1734567890123456789"})"));
    EXPECT_EQ(texts.statedate, 25);
    EXPECT_EQ(texts.limit, 8000.5);
    EXPECT_EQ(texts.statein, 1);
    EXPECT_EQ(texts.shareid, 1734567890123456789LL);
}

TEST(CreditInfoWriter, KeysAndRoundTrip)
{
    CreditInfo c;
    // The unset limit is written as null but the unset statement day as -1, and an empty shareid
    // has no key at all. The reader turns the null back into -1.
    EXPECT_EQ(c.toJson().dump(), R"({"statedate":-1,"paydate2":null,"limit":null,"statein":0})");

    c.statedate = 31;
    c.paydate = QStringLiteral("20d");
    c.limit = 12000.0;
    c.statein = 1;
    c.shareid = 1734567890123456789LL;
    const Json written = c.toJson();
    EXPECT_EQ(written.dump(),
        R"({"statedate":31,"paydate2":"20d","limit":12000.0,"statein":1,"shareid":1734567890123456789})");
    EXPECT_EQ(CreditInfo::fromJson(Json::parse(written.dump())).toJson(), written);
}

TEST(CreditInfoRule, ParseBuildAndDisplay)
{
    EXPECT_EQ(CreditInfo::getPayDateInt("12"), 12);
    EXPECT_EQ(CreditInfo::getPayDateInt("5d"), 5);
    // Text without a number gives 0 instead of an error, so callers have to treat 0 as no usable
    // day.
    EXPECT_EQ(CreditInfo::getPayDateInt("abc"), 0);
    EXPECT_EQ(CreditInfo::getPayDateInt(""), 0);
    EXPECT_TRUE(CreditInfo::isLaterPayDate(QStringLiteral("5d")));
    EXPECT_FALSE(CreditInfo::isLaterPayDate(QStringLiteral("5")));
    EXPECT_FALSE(CreditInfo::isLaterPayDate(std::nullopt));
    // True selects the fixed day of the month, false the form with the suffix.
    EXPECT_EQ(CreditInfo::buildPayDate(5, true), "5");
    EXPECT_EQ(CreditInfo::buildPayDate(5, false), "5d");

    TextStateGuard english;
    EXPECT_EQ(CreditInfo::getPayDateDisplay("20d"), "After 20 days from billing date");
    EXPECT_EQ(CreditInfo::getPayDateDisplay("5"), "05");
    EXPECT_EQ(CreditInfo::getPayDateDisplay("25"), "25");

    // The call with "5" gives a different text after the load, so the language is shared state;
    // the second guard is therefore set up before it is switched.
    TextStateGuard texts;
    S::load(AppLocale::of("zh", QStringLiteral("CN")));
    EXPECT_EQ(CreditInfo::getPayDateDisplay("5"), "每月05日");
    EXPECT_EQ(CreditInfo::getPayDateDisplay("3d"), "出账日后3天");
}

// One scenario for the next repayment date. A null rule leaves the rule unset, which is tested
// apart from an empty one, and an empty expected value means no date can be given.
struct PayCase {
    const char *what;
    const char *rule;
    int statedate;
    QDate today;
    std::optional<QDate> expected;
};

void checkNextPayDate(const char *zone, std::initializer_list<PayCase> cases)
{
    TzGuard tz(zone);
    for (const auto &c : cases) {
        // The clock is set to mid-afternoon, so a result that carried over the current time would
        // fail the midnight check. It also shows that a repayment due today still counts although
        // midnight has passed.
        tz.setNow(c.today.year(), c.today.month(), c.today.day(), 15, 30);
        CreditInfo info;
        info.statedate = c.statedate;
        if (c.rule)
            info.paydate = QString::fromLatin1(c.rule);
        const auto next = CreditInfo::getNextPayDate(&info);
        // Must stop here on a mismatch, because the expected date is dereferenced below. ASSERT
        // leaves only this helper, not the test that called it.
        ASSERT_EQ(next.has_value(), c.expected.has_value()) << c.what;
        if (next) {
            EXPECT_EQ(next->date(), *c.expected) << c.what;
            EXPECT_EQ(next->time(), QTime(0, 0)) << c.what << ": not at midnight";
        }
    }
}

// Days beyond the end of a month roll over instead of being clamped: day 31 in April becomes 1
// May, and day 30 in February 2025, two days too many, becomes 2 March.
TEST(CreditInfoNextPayDate, FixedDay)
{
    checkNextPayDate("Asia/Shanghai",
        {
            { "after the day: next month", "10", -1, QDate(2025, 3, 15), QDate(2025, 4, 10) },
            { "on the day: today", "10", -1, QDate(2025, 3, 10), QDate(2025, 3, 10) },
            { "before the day", "10", -1, QDate(2025, 3, 2), QDate(2025, 3, 10) },
            { "day 31 in a 30-day month", "31", -1, QDate(2025, 4, 15), QDate(2025, 5, 1) },
            { "day 30 in February", "30", -1, QDate(2025, 2, 3), QDate(2025, 3, 2) },
            { "day 29 in a leap February", "29", -1, QDate(2024, 2, 3), QDate(2024, 2, 29) },
            { "over the year end", "5", -1, QDate(2025, 12, 20), QDate(2026, 1, 5) },
            { "no rule", nullptr, 5, QDate(2025, 3, 2), std::nullopt },
            { "empty rule", "", 5, QDate(2025, 3, 2), std::nullopt },
        });
}

// Last month's statement is tried first: 25 February + 20 days is 17 March, which holds until that
// day. On 20 March it has passed, so 25 March + 20 gives 14 April. If this month's date has passed
// too, the next statement counts: on 31 January with "1d" and day 1 the result is 2 February.
// Statement day 31 rolls over before the days are added, so February gives 3 March + 3 = 6 March.
TEST(CreditInfoNextPayDate, DaysAfterTheStatementDay)
{
    checkNextPayDate("Asia/Shanghai",
        {
            { "last month's statement", "20d", 25, QDate(2025, 3, 10), QDate(2025, 3, 17) },
            { "this month's statement", "20d", 25, QDate(2025, 3, 20), QDate(2025, 4, 14) },
            { "on the repayment day", "20d", 25, QDate(2025, 3, 17), QDate(2025, 3, 17) },
            { "into February", "1d", 1, QDate(2025, 1, 31), QDate(2025, 2, 2) },
            { "over the year end", "1d", 1, QDate(2025, 12, 20), QDate(2026, 1, 2) },
            { "from last year's December", "10d", 28, QDate(2025, 1, 3), QDate(2025, 1, 7) },
            { "statement day 31 rolls past February", "3d", 31, QDate(2025, 2, 15), QDate(2025, 3, 6) },
            { "statement day 31 after a 30-day month", "2d", 31, QDate(2025, 5, 1), QDate(2025, 5, 3) },
            { "statement day not set", "20d", -1, QDate(2025, 3, 10), std::nullopt },
            { "statement day 0", "20d", 0, QDate(2025, 3, 10), std::nullopt },
        });
}

// Days must be added on the calendar, not as 24-hour blocks: 20 times 24 hours from midnight on 20
// October would end at 23:00 on 8 November. The helper's midnight check catches such a shift in
// either direction.
TEST(CreditInfoNextPayDate, CalendarDaysAcrossDaylightSaving)
{
    // 20 October + 20 days crosses the end of summer time (26 October): still 9 November.
    checkNextPayDate("Europe/Berlin",
        {
            { "autumn change", "20d", 20, QDate(2025, 11, 1), QDate(2025, 11, 9) },
            { "spring change", "10d", 25, QDate(2025, 3, 30), QDate(2025, 4, 4) },
            { "fixed day on the change", "30", -1, QDate(2025, 3, 1), QDate(2025, 3, 30) },
        });
}

TEST(CreditInfoNextPayDayCount, ComparesDaysOfTheMonth)
{
    TzGuard tz("Asia/Shanghai");
    // The count is the difference of the day numbers, plus the length of today's month when
    // negative: from 28 April to 3 May, 3 - 28 + 30 = 5. Whole months in between are ignored.
    const std::tuple<QDate, QDate, int> cases[] = {
        { QDate(2025, 4, 28), QDate(2025, 5, 3), 5 }, // 30-day month
        { QDate(2025, 3, 28), QDate(2025, 4, 3), 6 }, // 31-day month
        { QDate(2025, 2, 28), QDate(2025, 3, 3), 3 }, // February
        { QDate(2025, 3, 10), QDate(2025, 3, 10), 0 }, { QDate(2025, 3, 10), QDate(2025, 3, 11), 1 },
        { QDate(2025, 12, 31), QDate(2026, 1, 1), 1 }, // year end
        { QDate(2025, 3, 10), QDate(2025, 5, 12), 2 }, // only days of the month count
    };
    for (const auto &[today, date, days] : cases) {
        // Late in the evening the next midnight is only an hour away, yet it must count as one
        // day.
        tz.setNow(today.year(), today.month(), today.day(), 23, 0);
        EXPECT_EQ(CreditInfo::getNextPayDayCount(localDateTime(date.year(), date.month(), date.day())), days)
            << today.toString(Qt::ISODate).toStdString();
    }
}

} // namespace
