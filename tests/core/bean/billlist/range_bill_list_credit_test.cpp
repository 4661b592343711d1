#include "bean/billlist/range_bill_list_credit.h"

#include "bill_list_env.h"

namespace {

class RangeBillListCreditTest : public BillListEnv { };

using Credit = RangeBillListCredit;

Asset card(int stateDate, int statein, std::optional<QString> currency = std::nullopt)
{
    Asset a;
    a.assetId = 7;
    a.type = Asset::typeCredit;
    a.currency = std::move(currency);
    CreditInfo info;
    info.statedate = stateDate;
    info.statein = statein;
    a.creditInfo = info;
    return a;
}

TEST_F(RangeBillListCreditTest, CycleOfADay)
{
    struct Case {
        QDate day;
        int stateDate;
        bool statein;
        QDate start, end;
    } const cases[] = {
        // Statement day 10.
        { { 2024, 3, 10 }, 10, true, { 2024, 2, 11 }, { 2024, 3, 10 } },
        { { 2024, 3, 11 }, 10, true, { 2024, 3, 11 }, { 2024, 4, 10 } },
        { { 2024, 3, 10 }, 10, false, { 2024, 3, 10 }, { 2024, 4, 9 } },
        { { 2024, 3, 9 }, 10, false, { 2024, 2, 10 }, { 2024, 3, 9 } },
        // Over the year end.
        { { 2024, 1, 5 }, 10, true, { 2023, 12, 11 }, { 2024, 1, 10 } },
        { { 2023, 12, 20 }, 10, false, { 2023, 12, 10 }, { 2024, 1, 9 } },
        { { 2023, 12, 31 }, 31, true, { 2023, 12, 1 }, { 2023, 12, 31 } },
        { { 2024, 1, 1 }, 31, true, { 2024, 1, 1 }, { 2024, 1, 31 } },
        // Statement day 31 in short months.
        { { 2023, 2, 28 }, 31, true, { 2023, 2, 1 }, { 2023, 2, 28 } },
        { { 2023, 3, 1 }, 31, true, { 2023, 3, 1 }, { 2023, 3, 31 } },
        { { 2024, 2, 29 }, 31, true, { 2024, 2, 1 }, { 2024, 2, 29 } },
        { { 2024, 2, 28 }, 31, true, { 2024, 2, 1 }, { 2024, 2, 29 } },
        { { 2024, 4, 30 }, 31, false, { 2024, 4, 30 }, { 2024, 5, 30 } },
        { { 2024, 5, 31 }, 31, false, { 2024, 5, 31 }, { 2024, 6, 29 } },
        { { 2024, 3, 30 }, 30, true, { 2024, 3, 1 }, { 2024, 3, 30 } },
        // Statement day 1 without statein: calendar months.
        { { 2024, 3, 1 }, 1, false, { 2024, 3, 1 }, { 2024, 3, 31 } },
        { { 2024, 3, 31 }, 1, false, { 2024, 3, 1 }, { 2024, 3, 31 } },
        { { 2024, 12, 31 }, 1, false, { 2024, 12, 1 }, { 2024, 12, 31 } },
        // A missing statement day counts as 1.
        { { 2024, 3, 15 }, -1, false, { 2024, 3, 1 }, { 2024, 3, 31 } },
        { { 2024, 3, 1 }, 0, true, { 2024, 2, 2 }, { 2024, 3, 1 } },
    };
    for (const Case &c : cases) {
        // Late in the day, so a shift of even an hour would change the date.
        const qint64 t = at(c.day.year(), c.day.month(), c.day.day(), 23, 59, 59);
        const auto label = c.day.toString(Qt::ISODate).toStdString() + " day " + std::to_string(c.stateDate)
            + (c.statein ? " in" : " out");
        EXPECT_EQ(Credit::getStart(t, c.stateDate, c.statein), c.start) << label;
        EXPECT_EQ(Credit::getEnd(t, c.stateDate, c.statein), c.end) << label;
        // The cycle's own days agree on its statement month.
        const auto month = Credit::getStartCreditMonth(t, c.stateDate, c.statein);
        EXPECT_EQ(Credit::getStartCreditMonth(
                      at(c.start.year(), c.start.month(), c.start.day(), 0), c.stateDate, c.statein),
            month)
            << label;
        EXPECT_EQ(Credit::getStartCreditMonth(
                      at(c.end.year(), c.end.month(), c.end.day(), 23), c.stateDate, c.statein),
            month)
            << label;
        // Without statein the statement falls on the day after the cycle.
        const QDate statement = c.statein ? c.end : c.end.addDays(1);
        EXPECT_EQ(month, std::make_pair(statement.year(), statement.month())) << label;
    }
}

TEST_F(RangeBillListCreditTest, StatementMonth)
{
    EXPECT_EQ(Credit::getStartCreditMonth(0, 10, true), std::make_pair(-1, -1));
    EXPECT_EQ(Credit::getStartCreditMonth(at(2024, 12, 20), 15, true), std::make_pair(2025, 1));
    EXPECT_EQ(Credit::getStartCreditMonth(at(2024, 12, 15), 15, true), std::make_pair(2024, 12));
    EXPECT_EQ(Credit::getStartCreditMonth(at(2024, 12, 15), 15, false), std::make_pair(2025, 1));
    EXPECT_EQ(Credit::getStartCreditMonth(at(2024, 3, 5), std::nullopt, false), std::make_pair(2024, 4));
    EXPECT_EQ(Credit::clampStateDate(2023, 2, 31), 28);
    EXPECT_EQ(Credit::clampStateDate(2024, 2, 31), 29);
    EXPECT_EQ(Credit::clampStateDate(2024, 4, 31), 30);
    EXPECT_EQ(Credit::clampStateDate(2024, 4, 0), 1);
}

TEST_F(RangeBillListCreditTest, PlacingADayInAMonth)
{
    const QDate april(2024, 4, 1);
    EXPECT_EQ(Credit::applyCycleDay(april, 0, false), QDate(2024, 3, 31));
    EXPECT_EQ(Credit::applyCycleDay(april, -3, true), QDate(2024, 3, 31));
    EXPECT_EQ(Credit::applyCycleDay(april, 31, false), QDate(2024, 5, 1));
    EXPECT_EQ(Credit::applyCycleDay(april, 31, true), QDate(2024, 4, 30));
    EXPECT_EQ(Credit::applyCycleDay(april, 30, false), QDate(2024, 4, 30));
    EXPECT_EQ(Credit::applyCycleDay(QDate(2024, 12, 1), 32, false), QDate(2025, 1, 1));
    EXPECT_EQ(Credit::applyCycleDay(QDate(2024, 1, 1), 0, false), QDate(2023, 12, 31));
}

std::vector<std::pair<QDate, QDate>> cyclesOf(RangeBillListCredit &list)
{
    std::vector<std::pair<QDate, QDate>> out;
    for (qsizetype i = 0; i < qsizetype(list.items().size()); ++i)
        if (const BillGroupCredit *g = list.groupAt(i))
            out.emplace_back(g->start, g->end);
    return out;
}

TEST_F(RangeBillListCreditTest, CardListGroupsByCycle)
{
    RangeBillListCredit list(card(31, 1));
    list.refresh(QList<Bill> { makeBill(1, Bill::Spend, 1, at(2023, 1, 31, 22)),
        makeBill(2, Bill::Spend, 2, at(2023, 2, 1, 8)), makeBill(3, Bill::Spend, 4, at(2023, 2, 28, 23)) });
    EXPECT_EQ(cyclesOf(list),
        (std::vector<std::pair<QDate, QDate>> {
            { { 2023, 2, 1 }, { 2023, 2, 28 } }, { { 2023, 1, 1 }, { 2023, 1, 31 } } }));
    EXPECT_EQ(list.groupAt(0)->statSet.totalSpend(), 6.0);
    EXPECT_EQ(list.groupAt(0)->currency, QStringLiteral("CNY"));
    EXPECT_EQ(list.currency, QStringLiteral("CNY"));
}

TEST_F(RangeBillListCreditTest, TimeZeroStartsItsOwnGroup)
{
    RangeBillListCredit list(card(10, 0, QStringLiteral("USD")));
    list.refresh(QList<Bill> { makeBill(1, Bill::Spend, 1, 0), makeBill(2, Bill::Spend, 2, 0),
        makeBill(3, Bill::Spend, 3, at(2024, 3, 5)) });
    EXPECT_EQ(cyclesOf(list).size(), 3u);
    EXPECT_EQ(list.groupAt(0)->currency, QStringLiteral("USD"));
}

TEST_F(RangeBillListCreditTest, CardWithoutCreditInformationUsesCalendarMonths)
{
    Asset a;
    a.assetId = 7;
    RangeBillListCredit list(a);
    list.refresh(QList<Bill> { makeBill(1, Bill::Spend, 1, at(2024, 3, 31, 23)),
        makeBill(2, Bill::Spend, 2, at(2024, 3, 1, 0)),
        makeBill(3, Bill::Spend, 3, at(2024, 2, 29, 23, 59, 59)) });
    EXPECT_EQ(cyclesOf(list),
        (std::vector<std::pair<QDate, QDate>> {
            { { 2024, 3, 1 }, { 2024, 3, 31 } }, { { 2024, 2, 1 }, { 2024, 2, 29 } } }));
}

TEST_F(RangeBillListCreditTest, ANewStatementDayRegroupsTheNextRebuild)
{
    RangeBillListCredit list(card(10, 0));
    const QList<Bill> bills = { makeBill(1, Bill::Spend, 1, at(2024, 3, 11)),
        makeBill(2, Bill::Spend, 2, at(2024, 3, 9, 10)), makeBill(3, Bill::Spend, 4, at(2024, 3, 9, 20)) };
    list.refresh(bills);
    EXPECT_EQ(cyclesOf(list).size(), 2u);

    // The page replaces the edited card; 9 and 11 March now share a cycle.
    // Oldest first, the walk starts on the day the last one ended with.
    list.asset = card(8, 0);
    list.refresh(bills, false);
    EXPECT_EQ(cyclesOf(list), (std::vector<std::pair<QDate, QDate>> { { { 2024, 3, 8 }, { 2024, 4, 7 } } }));
}

} // namespace
