/*
 * Checks how the stored deposits of a plan are merged with the deposits its rule plans. Records
 * and planned deposits are compared by a key made of the local day or month and the amount rounded
 * to two decimals, and a planned deposit whose key a record shares is left out. What remains joins
 * the records in order of time. The tests call the presenter's merge and key functions directly,
 * without a view, database or server.
 */
#include "core/savingplan/saving_detail_presenter_impl.h"

#include "common/time/local_date.h"
#include "support/scoped_time_zone.h"
#include "utils/date_utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Sets the rule on the plan directly and skips SavingPlan::fromJson, so nothing here checks or
// normalises it: the Json must already have the keys and number types of its mode.
SavingPlan planOf(SavingsMode mode, Json rule)
{
    SavingPlan p;
    p.planid = QStringLiteral("p1");
    p.name = QStringLiteral("p");
    p.mode = mode;
    p.rule = std::move(rule);
    return p;
}

SavingTransaction record(const char *id, double amount, qint64 time)
{
    SavingTransaction t;
    t.transid = QString::fromLatin1(id);
    t.planid = QStringLiteral("p1");
    t.userid = QStringLiteral("u1");
    t.amount = amount;
    t.time = time;
    return t;
}

// "r1@2024-03-02" for a record, "2024-03-04" for a planned deposit.
std::vector<std::string> shown(const QList<SavingTransaction> &entries)
{
    std::vector<std::string> out;
    for (const SavingTransaction &t : entries)
        out.push_back((t.hasRecord() ? t.transid->toStdString() + "@" : std::string())
            + time2Date(t.time).toStdString());
    return out;
}

class SavingDetailMerge : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared. The zone has to come before mar1,
    // and mar1 before the plans that use it as their start.
    ScopedTimeZone tz { kBerlinTz };
    const qint64 mar1 = localSeconds(2024, 3, 1, 10);
    // Three daily deposits of 10 from 1 March, 10:00.
    SavingPlan daily = planOf(SavingsMode::fixedAmount,
        Json { { "amount", 10.0 }, { "start", mar1 }, { "period", 3 }, { "frequency", "day" } });
    SavingPlan monthly = planOf(SavingsMode::fixedAmount,
        Json { { "amount", 100.0 }, { "start", mar1 }, { "period", 3 }, { "frequency", "month" } });
};

TEST_F(SavingDetailMerge, RecordsCoverPlannedDepositsOfTheirKey)
{
    struct Case {
        const char *what;
        const SavingPlan *plan;
        QList<SavingTransaction> records;
        std::vector<std::string> entries;
    };
    // The key decides, not the time of day: a record at 22:00 replaces the deposit planned for
    // 10:00 and keeps its own time. The 12 paid on 2 March has another key, so the planned 10
    // stays, and the record at 08:00 stands before it. In the monthly case r1 covers April
    // although it was paid on the 30th; r2 and the deposit planned for May both fall on 1 May at
    // 00:00, and the record comes first.
    const Case cases[] = {
        { "no records: the schedule as the rule made it", &daily, {},
            { "2024-03-01", "2024-03-02", "2024-03-03" } },
        { "a record on the planned day with the planned amount takes its place", &daily,
            { record("r1", 10, localSeconds(2024, 3, 2, 22)) },
            { "2024-03-01", "r1@2024-03-02", "2024-03-03" } },
        { "amounts that print alike at two decimals match", &daily,
            { record("r1", 10.001, localSeconds(2024, 3, 2, 1)) },
            { "2024-03-01", "r1@2024-03-02", "2024-03-03" } },
        { "another amount on that day is an extra record", &daily,
            { record("r1", 12, localSeconds(2024, 3, 2, 8)) },
            { "2024-03-01", "r1@2024-03-02", "2024-03-02", "2024-03-03" } },
        { "the amount on another day is an extra record", &daily,
            { record("r1", 10, localSeconds(2024, 3, 9)) },
            { "2024-03-01", "2024-03-02", "2024-03-03", "r1@2024-03-09" } },
        { "a monthly plan matches anywhere in the month", &monthly,
            { record("r1", 100, localSeconds(2024, 4, 30, 23)), record("r2", 99, localSeconds(2024, 5, 1)) },
            { "2024-03-01", "r1@2024-04-30", "r2@2024-05-01", "2024-05-01" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            shown(SavingDetailPresenterImpl::getAllScheduledTransactions(*c.plan, c.records)), c.entries);
    }
}

TEST_F(SavingDetailMerge, OneRecordCoversEveryPlannedDepositOfItsKey)
{
    // An unknown frequency plans every deposit at the start: one key for all.
    const SavingPlan same = planOf(SavingsMode::fixedAmount,
        Json { { "amount", 5.0 }, { "start", mar1 }, { "period", 4 }, { "frequency", "never" } });
    // The record is a minute late but on the same day, so its key equals that of the four planned
    // deposits. A match is not used up by the first of them, and one entry is left.
    EXPECT_EQ(
        shown(SavingDetailPresenterImpl::getAllScheduledTransactions(same, { record("r1", 5, mar1 + 60) })),
        std::vector<std::string> { "r1@2024-03-01" });
}

TEST_F(SavingDetailMerge, PlansWithoutScheduleKeepTheirRecordsInOrder)
{
    // Every record covers its planned deposit: nothing is added, nothing re-sorted.
    const QList<SavingTransaction> records { record("r1", 10, mar1), record("r2", 10, mar1 + 86400) };
    // Custom and random rules plan nothing, so the records come back as they were given.
    for (const SavingPlan &p : { planOf(SavingsMode::custom, Json { { "total", 500.0 }, { "start", mar1 } }),
             planOf(SavingsMode::random, Json { { "min", 1.0 }, { "max", 2.0 } }) }) {
        EXPECT_EQ(shown(SavingDetailPresenterImpl::getAllScheduledTransactions(p, records)),
            (std::vector<std::string> { "r1@2024-03-01", "r2@2024-03-02" }));
    }
    // The records arrive as 2, 1 and 3 March. With no planned deposit left to add, that order has
    // to survive, which a sort by time would break.
    const QList<SavingTransaction> merged = SavingDetailPresenterImpl::getAllScheduledTransactions(daily,
        { record("r1", 10, mar1 + 86400), record("r2", 10, mar1), record("r3", 10, mar1 + 2 * 86400) });
    EXPECT_EQ(
        shown(merged), (std::vector<std::string> { "r1@2024-03-02", "r2@2024-03-01", "r3@2024-03-03" }));

    // Without records the whole schedule is shown. The last amount is 1 + 364 × 1 = 365.
    const SavingPlan days = planOf(
        SavingsMode::daily365, Json { { "initialAmount", 1.0 }, { "increment", 1.0 }, { "start", mar1 } });
    const QList<SavingTransaction> all = SavingDetailPresenterImpl::getAllScheduledTransactions(days, {});
    ASSERT_EQ(all.size(), 365);
    EXPECT_EQ(all[364].amount, 365);
}

TEST_F(SavingDetailMerge, KeysAreTheLocalDayOrMonthAndTheAmountAtTwoDecimals)
{
    using Key = SavingDetailPresenterImpl::MatchKey;
    // 23:30 in Berlin on New Year's Eve is already 2025 in UTC.
    const SavingTransaction t = record("r", 1234.5, localSeconds(2024, 12, 31, 23, 30));
    // The flag chooses between day and month. The date is packed into one number: 2024 × 10000 +
    // 12 × 100 + 31 = 20241231 for the day, and 2024 × 100 + 12 = 202412 for the month.
    EXPECT_EQ(SavingDetailPresenterImpl::matchKey(t, true), (Key { 20241231, 1234.5 }));
    EXPECT_EQ(SavingDetailPresenterImpl::matchKey(t, false), (Key { 202412, 1234.5 }));
    // Halves go away from zero, and what prints as 0.00 is 0 whatever its sign.
    EXPECT_EQ(SavingDetailPresenterImpl::matchKey(record("r", 0.125, t.time), true).second, 0.13);
    EXPECT_EQ(SavingDetailPresenterImpl::matchKey(record("r", -0.001, t.time), true),
        SavingDetailPresenterImpl::matchKey(record("r", 0, t.time), true));
    // Comparing with == cannot tell -0.0 from 0.0, so the sign bit needs this check of its own.
    EXPECT_FALSE(std::signbit(SavingDetailPresenterImpl::matchKey(record("r", -0.001, t.time), true).second));
}

} // namespace
