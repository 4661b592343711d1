/*
 * Checks the titles, total lines and collapse keys that bill list groups give for known dates and
 * amounts. The fixture stops the clock and fixes zone and language, so the tests compare exact
 * strings. Amounts are written into a group's statSet after construction and read back through
 * getTotal. Tests that depend on the current day move the clock with setNow, and the currency sign
 * depends on a switch in the shared session, set before the total is read.
 */
#include "bean/billlist/bill_groups.h"

#include "bill_list_env.h"
#include "utils/datetime_exts.h"

namespace {

class BillGroupsTest : public BillListEnv {
protected:
    void TearDown() override { BillListEnv::TearDown(); }
};

// Days are counted by date, not in spans of 24 hours: 23:59:59 on the 11th is some twelve hours
// before the stopped noon and still reads -1Day. The day words end two days back, so the 10th is
// -2Days and the 9th gets its weekday, as does the 18th, which lies ahead.
TEST_F(BillGroupsTest, DayTitleNamesRecentDaysAndWeekdaysInChinese)
{
    // Now: Tuesday 12 March 2024, noon.
    struct Case {
        qint64 time;
        bool showYear;
        const char *title;
    } const cases[] = {
        { at(2024, 3, 12, 0, 0, 0), false, "03.12 Today" },
        { at(2024, 3, 11, 23, 59, 59), false, "03.11 -1Day" },
        { at(2024, 3, 10, 8), false, "03.10 -2Days" },
        { at(2024, 3, 9, 8), false, "03.09 周六" },
        { at(2024, 3, 5, 8), false, "03.05 周二" },
        { at(2024, 3, 5, 8), true, "2024.03.05 周二" },
        { at(2023, 12, 31, 8), true, "2023.12.31 周日" },
        { at(2024, 3, 18, 8), false, "03.18 周一" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(BillGroupDay(c.time, c.showYear).getTitle().toStdString(), c.title) << c.title;

    // The day word follows the clock, in every language.
    BillGroupDay group(at(2024, 3, 12, 9), false);
    // A week later the same object gives a weekday instead of Today, so the title has to be worked
    // out at the call and not stored at construction.
    setNow(2024, 3, 19);
    EXPECT_EQ(group.getTitle(), QStringLiteral("03.12 周二"));
    S::load(AppLocale::of("zh", QStringLiteral("CN")));
    EXPECT_EQ(group.getTitle(), QStringLiteral("03.12 周二"));
}

TEST_F(BillGroupsTest, TotalsLineShowsOnlyPositiveParts)
{
    // A non-empty sign only switches multi-currency mode on; the sign that is compared stands in
    // line. The space before Exp stays even when there is no income part.
    struct Case {
        double income, spend, reimbursable;
        const char *sign;
        const char *line;
    } const cases[] = {
        { 0, 0, 0, "", "" },
        { 0, 12.5, 0, "", " Exp:12.50" },
        { 30, 12.5, 0, "", "Inc:30.00 Exp:12.50" },
        { 30, 0, 99, "", "Inc:30.00 Reimb.:99.00" },
        { 30, 12.5, 99, "¥", "Inc:¥30.00 Exp:¥12.50 Reimb.:¥99.00" },
    };
    for (const Case &c : cases) {
        // The base currency (CNY) shows its sign only in multi-currency mode.
        SessionContext::instance().setMultiCurrency(*c.sign != '\0');
        BillGroupMonth group(at(2024, 3, 5), std::nullopt);
        group.statSet.addPureIncome(c.income);
        group.statSet.addPureSpend(c.spend);
        group.statSet.addTotalBaoXiao(c.reimbursable);
        EXPECT_EQ(group.getTotal().toStdString(), c.line);
    }
}

TEST_F(BillGroupsTest, StatementCycleShowsInflowAndOutflowOfTheCard)
{
    BillGroupCredit group(QDate(2024, 2, 11), QDate(2024, 3, 10), QStringLiteral("CNY"));
    StatSet &s = group.statSet;
    // Eight inflow fields at 1 make 8.00 and eight outflow fields at 2 make 16.00. The unequal
    // values expose a field summed on the wrong side: one inflow taken as outflow would give 7.00
    // and 17.00.
    for (auto part : { &StatSet::incomeIn, &StatSet::baoxiaoIn, &StatSet::refundIn, &StatSet::transferIn,
             &StatSet::creditHuanKuanIn, &StatSet::zhaiwuDebtIn, &StatSet::zhaiwuShouKuanIn,
             &StatSet::zhaiwuLixiInflow })
        s.*part = 1;
    for (auto part : { &StatSet::spendOut, &StatSet::baoxiaoOut, &StatSet::transferOut,
             &StatSet::transferFeeOut, &StatSet::creditHuanKuanOut, &StatSet::zhaiwuLoanOut,
             &StatSet::zhaiwuHuanKuanOut, &StatSet::zhaiwuLixiOutflow })
        s.*part = 2;
    s.pureSpend = 1000; // bookkeeping totals are not movements of the card
    SessionContext::instance().setMultiCurrency(true);
    EXPECT_EQ(group.getTotal(), QStringLiteral("Inflow:8.00 Outflow:16.00"));
}

TEST_F(BillGroupsTest, StatementCycleTitleAndDates)
{
    BillGroupCredit group(QDate(2024, 2, 11), QDate(2024, 3, 10), std::nullopt);
    // The cycle is named after the month it ends in, so 11 February to 10 March is March.
    EXPECT_EQ(group.getTitle(), DateTimeExtension::formattedMonth(localDateTime(2024, 3, 1)));
    EXPECT_EQ(group.getTitle(), QStringLiteral("3/2024"));
    EXPECT_EQ(group.getDateRange(), QStringLiteral("2/11-3/10"));

    setNow(2025, 1, 2);
    // Seen from 2025, both dates of the 2024 cycle carry their year.
    BillGroupCredit seenLater(QDate(2024, 2, 11), QDate(2024, 3, 10), std::nullopt);
    EXPECT_EQ(seenLater.getDateRange(), QStringLiteral("2/11/2024-3/10/2024"));
}

TEST_F(BillGroupsTest, FixedTitlesOfDebtAndSingleGroups)
{
    BillGroupDebt debt;
    BillGroupSingle single;
    EXPECT_EQ(debt.getTitle(), QStringLiteral("Bill List"));
    EXPECT_EQ(single.getTitle(), QStringLiteral("bills"));
    EXPECT_EQ(debt.getCollapseKey(), QStringLiteral("debt_group"));
    EXPECT_EQ(single.getCollapseKey(), QStringLiteral("single_group"));
}

TEST_F(BillGroupsTest, CollapseKeysOfDifferentDatesNeverMeet)
{
    // Digits run together would make 2024-1-12 and 2024-11-2 one key.
    const qint64 jan12 = at(2024, 1, 12), nov2 = at(2024, 11, 2);
    EXPECT_EQ(BillGroupDay(at(2024, 3, 5), false).getCollapseKey(), QStringLiteral("d2024_3_5"));
    EXPECT_NE(BillGroupDay(jan12, false).getCollapseKey(), BillGroupDay(nov2, false).getCollapseKey());
    EXPECT_NE(BillGroupMonth(jan12, std::nullopt).getCollapseKey(),
        BillGroupMonth(nov2, std::nullopt).getCollapseKey());
    // The start dates are the pair that would clash, both 2024112 when run together.
    EXPECT_NE(BillGroupCredit(QDate(2024, 1, 12), QDate(2024, 2, 11), std::nullopt).getCollapseKey(),
        BillGroupCredit(QDate(2024, 11, 2), QDate(2024, 12, 1), std::nullopt).getCollapseKey());
    EXPECT_NE(billDayKey(jan12), billDayKey(nov2));

    // A month is keyed by the day of its first bill, so the key moves when a
    // newer bill of the same month comes first.
    EXPECT_NE(BillGroupMonth(at(2024, 3, 5), std::nullopt).getCollapseKey(),
        BillGroupMonth(at(2024, 3, 6), std::nullopt).getCollapseKey());
}

} // namespace
