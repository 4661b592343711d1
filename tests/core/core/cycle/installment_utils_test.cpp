/*
 * Pins the results of three installment calculations: the list of bills for a plan, the next
 * execution date, and the number of periods already run. The bill cases feed a plan from one small
 * builder into generatePlanBills and compare times, amounts and remark texts. The fixture loads
 * the zh_CN strings first, because the remarks are compared with literal Chinese text. Cases that
 * turn on local midnight or summer time set a scoped zone before they compute a timestamp. The
 * executed count works on plain calendar dates and needs neither strings nor a zone.
 */
#include "core/cycle/installment/installment_utils.h"

#include "common/time/local_date.h"
#include "generated/l10n/s.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The text arguments land in the nested data object, which newInstance() must already have
// created, since it is dereferenced without a check. The start is in epoch seconds, so a caller
// who cares about the zone must set it before calling localSeconds.
Installment plan(int count, double money, double fee, const char *left, const char *feeType, qint64 start)
{
    Installment p = Installment::newInstance();
    p.totalCount = count;
    p.totalMoney = money;
    p.totalFee = fee;
    p.startInSec = start;
    p.data->lefttype = QString::fromLatin1(left);
    p.data->feetype = QString::fromLatin1(feeType);
    return p;
}

class PlanBillsTest : public ::testing::Test {
protected:
    void SetUp() override { S::load(AppLocale::of("zh", QStringLiteral("CN"))); }
};

TEST_F(PlanBillsTest, DatesFollowTheStartDayThroughShortMonths)
{
    // Summer time begins in March in the one zone and ends in April in the other.
    for (const char *zone : { kBerlinTz, kAucklandTz, "CST-8" }) {
        // Input and expected values both come from localSeconds, so they must be computed while
        // this zone is in force. "CST-8" is POSIX notation for eight hours east of UTC, without
        // summer time.
        ScopedTimeZone tz(zone);
        for (int year : { 2024, 2025 }) {
            const QList<Bill> bills
                = generatePlanBills(plan(5, 500, 0, "first", "ave", localSeconds(year, 1, 31, 10, 30)));
            ASSERT_EQ(bills.size(), 5);
            // The first bill keeps the 10:30 of the start, while the later ones are expected on a
            // bare date. February falls back to the 29th or 28th, yet March returns to the 31st:
            // the day comes from the start, not from the previous bill.
            const qint64 expected[]
                = { localSeconds(year, 1, 31, 10, 30), localSeconds(year, 2, year == 2024 ? 29 : 28),
                      localSeconds(year, 3, 31), localSeconds(year, 4, 30), localSeconds(year, 5, 31) };
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(bills[i].time, expected[i]) << zone << " " << year << " period " << i + 1;
        }
        // The month after December must also move the year, and the 09:00 of the start does not
        // carry over to the second bill.
        const QList<Bill> december
            = generatePlanBills(plan(2, 200, 0, "first", "ave", localSeconds(2024, 12, 15, 9)));
        EXPECT_EQ(december[1].time, localSeconds(2025, 1, 15)) << zone;
    }
}

TEST_F(PlanBillsTest, MoneyAndRemarks)
{
    // 300 over 3 periods is 100 each. The fee type "first" puts the whole 30 on the first bill,
    // giving 130 there and 100 on the others.
    Installment p = plan(3, 300, 30, "first", "first", localSeconds(2024, 3, 1));
    QList<Bill> bills = generatePlanBills(p);
    ASSERT_EQ(bills.size(), 3);
    EXPECT_EQ(bills[0].money, 130);
    EXPECT_EQ(bills[0].remark, QStringLiteral("本金 100.00 + 利息 30.00"));
    EXPECT_EQ(bills[1].money, 100);
    EXPECT_EQ(bills[2].remark, QStringLiteral("本金 100.00"));
    // With no category set on the plan, cateid falls back to -1, and the bills carry the id -1.
    for (const Bill &b : bills) {
        EXPECT_EQ(b.type, 0);
        EXPECT_EQ(b.status, 1);
        EXPECT_EQ(b.cateid, -1);
        EXPECT_EQ(b.id, -1);
    }

    // The same plan is reused, so only the remark and the fee's place change. The plan's remark
    // goes in front, joined by a full-width semicolon, and the 30 moves from the first bill to the
    // third.
    p.data->remark = QStringLiteral("Phone");
    p.data->feetype = QStringLiteral("last");
    bills = generatePlanBills(p);
    EXPECT_EQ(bills[0].remark, QStringLiteral("Phone；本金 100.00"));
    EXPECT_EQ(bills[2].remark, QStringLiteral("Phone；本金 100.00 + 利息 30.00"));
    EXPECT_EQ(bills[2].money, 130);

    // An even fee of 0 leaves the principal alone in the remark.
    p = plan(4, 100, 0, "last", "ave", localSeconds(2024, 3, 1));
    p.data->remark = QString();
    bills = generatePlanBills(p);
    EXPECT_EQ(bills[3].remark, QStringLiteral("本金 25.00"));

    // An unlisted remainder type: nothing to pay, the plan's remark alone.
    p = plan(4, 100, 20, "other", "first", localSeconds(2024, 3, 1));
    // The fee type is still "first" with a fee of 20, yet bills[0] is 0 as well: an unlisted
    // remainder type drops the fee together with the principal.
    p.data->remark = QStringLiteral("Phone");
    bills = generatePlanBills(p);
    for (const Bill &b : bills) {
        EXPECT_EQ(b.money, 0);
        EXPECT_EQ(b.remark, QStringLiteral("Phone"));
    }

    Category cat;
    cat.id = 77;
    // 100 / 2 plus an even fee of 10 / 2 gives 55 for the last bill. The comparison allows for
    // floating-point error.
    p = plan(2, 100, 10, "rnd", "ave", localSeconds(2024, 3, 1));
    p.data->category = cat;
    bills = generatePlanBills(p);
    EXPECT_EQ(bills[1].cateid, 77);
    EXPECT_NEAR(bills[1].money, 55, 1e-9);
}

TEST_F(PlanBillsTest, LongPlansShowTheirFirst120Periods)
{
    // A share of 1000 / 130 is about 7.69, so the bound of 8 leaves room for a remainder below
    // 0.31 but not for the fee. If the fee of 50 went to the 120th bill instead of the 130th
    // period, that bill would be about 57.69.
    for (const char *left : { "last", "first" }) {
        const QList<Bill> bills
            = generatePlanBills(plan(130, 1000, 50, left, "last", localSeconds(2024, 1, 10)));
        ASSERT_EQ(bills.size(), 120);
        for (const Bill &b : bills)
            EXPECT_LT(b.money, 8) << "no period carries the last period's fee";
    }
}

TEST_F(PlanBillsTest, NextExecutionDate)
{
    ScopedTimeZone tz(kBerlinTz);
    // The hour defaults to noon for the current time; the expected dates pass 0 to ask for
    // midnight.
    auto at = [](int y, int m, int d, int h = 12) { return localDateTime(y, m, d, h); };
    // A plan on day 15 seen on 15 March moves on to April, but a plan on day 31 seen on 30 April
    // still gives 30 April 00:00, which is earlier than the current time. For a start on 20 May
    // the answer is 20 June whether that start is ahead, later today or already past today.
    const struct {
        const char *name;
        qint64 start;
        QDateTime now;
        QDateTime expected;
    } cases[] = {
        { "before the day", localSeconds(2024, 1, 15), at(2024, 3, 10), at(2024, 3, 15, 0) },
        { "on the day", localSeconds(2024, 1, 15), at(2024, 3, 15), at(2024, 4, 15, 0) },
        { "after the day", localSeconds(2024, 1, 15), at(2024, 3, 20), at(2024, 4, 15, 0) },
        { "31st in April", localSeconds(2024, 1, 31), at(2024, 4, 5), at(2024, 4, 30, 0) },
        { "31st on 30 April", localSeconds(2024, 1, 31), at(2024, 4, 30), at(2024, 4, 30, 0) },
        { "31st on 1 May", localSeconds(2024, 1, 31), at(2024, 5, 1), at(2024, 5, 31, 0) },
        { "31st in a leap February", localSeconds(2024, 1, 31), at(2024, 2, 1), at(2024, 2, 29, 0) },
        { "December to January", localSeconds(2024, 1, 15), at(2024, 12, 20), at(2025, 1, 15, 0) },
        { "start ahead", localSeconds(2024, 5, 20, 9), at(2024, 5, 1), at(2024, 6, 20, 0) },
        { "start later today", localSeconds(2024, 5, 20, 9), at(2024, 5, 20, 8), at(2024, 6, 20, 0) },
        { "start earlier today", localSeconds(2024, 5, 20, 9), at(2024, 5, 20, 10), at(2024, 6, 20, 0) },
        { "into summer time", localSeconds(2024, 2, 10), at(2024, 3, 30, 23), at(2024, 4, 10, 0) },
    };
    for (const auto &c : cases)
        EXPECT_EQ(getInstallmentNextRepeatDate(c.start, c.now), c.expected) << c.name;
}

TEST(InstallmentExecutedCountTest, WalksBackMonthByMonth)
{
    // Stepping back from 20 March by months gives 20 March, 20 February and 20 January, which are
    // later than 15 January, so 3. From 15 March the third step lands on the start itself and is
    // not counted, so 2. The pairs from 31 January to 31 March expect 3, one more than day 15
    // gives on its own day. The period count caps the result, 25 becoming 12, but a count of 0
    // sets no cap.
    const struct {
        const char *name;
        std::optional<QDate> start;
        QDate today;
        int periods;
        int expected;
    } cases[] = {
        { "no start", std::nullopt, QDate(2024, 3, 20), 12, 0 },
        { "after the day", QDate(2024, 1, 15), QDate(2024, 3, 20), 12, 3 },
        { "on the day", QDate(2024, 1, 15), QDate(2024, 3, 15), 12, 2 },
        { "start today", QDate(2024, 3, 15), QDate(2024, 3, 15), 12, 0 },
        { "start ahead", QDate(2024, 4, 1), QDate(2024, 3, 15), 12, 0 },
        { "31 January to 31 March, leap", QDate(2024, 1, 31), QDate(2024, 3, 31), 12, 3 },
        { "31 January to 31 March", QDate(2025, 1, 31), QDate(2025, 3, 31), 12, 3 },
        { "over the new year", QDate(2024, 11, 10), QDate(2025, 1, 10), 12, 2 },
        { "24 months back, 12 periods", QDate(2022, 3, 15), QDate(2024, 3, 20), 12, 12 },
        { "24 months back, 36 periods", QDate(2022, 3, 15), QDate(2024, 3, 20), 36, 25 },
        { "periods not entered yet", QDate(2022, 3, 15), QDate(2024, 3, 20), 0, 25 },
        { "exactly the periods", QDate(2024, 1, 15), QDate(2024, 3, 20), 3, 3 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(getInstallmentExecutedCount(c.start, c.today, c.periods), c.expected) << c.name;
}

} // namespace
