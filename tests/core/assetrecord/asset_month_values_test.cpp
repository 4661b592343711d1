// Month values and the monthly sheets built from them, from bills and stored
// snapshots in a scratch database.
#include "assetrecord/assetline/asset_line_presenter.h"
#include "assetrecord/assettrend/asset_trend_data_loader.h"
#include "currency/currency_convertor.h"

#include "asset_record_fixture.h"

#include <gtest/gtest.h>

namespace {

// Holds two accounts whose months come from different sources, and reads their rows through the
// same presenter call the tests examine.
class AssetMonthValuesTest : public AssetRecordFixture {
protected:
    // Cash 10: created 15 Jan 2024 with 100; Feb +50 -30; no bills in March
    // but a stored 500; Apr -20.5. Dollars 11: created 10 Mar 2024, a bill of
    // +10 on 20 Feb (before its creation) and -3 on 5 Mar.
    void seed()
    {
        // The balance follows from the stored March: 500 - 20.5 = 479.5. The bills alone would
        // give 100 + 50 - 30 - 20.5 = 99.5, so the two sources cannot be confused.
        put(account(10, Asset::typeCommon, 479.5, localSeconds(2024, 1, 15, 9), 100));
        bill(1, Bill::Income, 50, localSeconds(2024, 2, 3, 10), 10);
        // This bill falls in the last hour of February and the next one at the first moment of
        // April, so a slip at a month boundary would move an amount into March.
        bill(2, Bill::Spend, 30, localSeconds(2024, 2, 29, 23), 10);
        bill(3, Bill::Spend, 20.5, localSeconds(2024, 4, 1, 0), 10);
        stored(10, 2024, 3, 500);
        // Starts with no money, so the 7 is made up of its two bills alone: 10 - 3.
        put(account(11, Asset::typeCommon, 7, localSeconds(2024, 3, 10), 0, "USD"));
        bill(4, Bill::Income, 10, localSeconds(2024, 2, 20), 11);
        bill(5, Bill::Spend, 3, localSeconds(2024, 3, 5), 11);
    }

    // Reads the account back from the database, so it must have been put there first. Rates are
    // loaded for that one account and handed to the presenter with the window.
    std::vector<AssetSnapshot> rowsOf(qint64 id, DateFilter first, DateFilter last)
    {
        const auto a = awaitTask(AssetDao().findById(QVariant(id)));
        EXPECT_TRUE(a);
        const CurrencyPriceMap rates = awaitTask(CurrencyConvertor::loadCurrencyMap({ *a }));
        return awaitTask(AssetLinePresenterImpl::getSnapListOfAsset(rates, *a, first, last));
    }
};

// One expected month. diff is the movement within the month, not the gap to the previous row: the
// stored March jumps from 120 to 500 and still has a diff of 0. inBase stays empty for an account
// already in the base currency, and calculated is false for a stored month.
struct Row {
    int year, month;
    double value, diff;
    std::optional<double> inBase;
    bool calculated;
};

void expectRows(const std::vector<AssetSnapshot> &rows, const std::vector<Row> &want, const char *what)
{
    // A size mismatch leaves this helper at once, so the loop never indexes past the shorter list.
    // The calling test carries on with its next case.
    ASSERT_EQ(rows.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        const Row &w = want[i];
        const AssetSnapshot &r = rows[i];
        EXPECT_EQ(r.time, AssetSnapshot::getDataTimeInSec(w.year, w.month)) << what << " row " << i;
        EXPECT_DOUBLE_EQ(r.value, w.value) << what << " row " << i;
        EXPECT_DOUBLE_EQ(r.diff, w.diff) << what << " row " << i;
        // Compares optionals, so an expected empty value matches only an empty one, not 0.
        EXPECT_EQ(r.valueInBase, w.inBase) << what << " row " << i;
        EXPECT_EQ(r.isCalculated, w.calculated) << what << " row " << i;
        EXPECT_EQ(r.dataid, AssetSnapshot::newDataId(r.assetid, r.time)) << what << " row " << i;
        EXPECT_TRUE(r.asset) << what << " row " << i;
    }
}

TEST_F(AssetMonthValuesTest, RowsReplayTheBillsFromTheStartAndTakeStoredMonths)
{
    seed();
    struct Case {
        const char *what;
        qint64 id;
        DateFilter first, last;
        // Windows may open before the history does; the rows then begin at the first month with
        // money or a bill. For the dollars that is February, although the account was created in
        // March, and 10 at a rate of 7 gives 70.
        std::vector<Row> rows;
    } cases[] = {
        { "cash: initial money in its month, a stored March with no bills, then on from it", 10,
            DateFilter::create(2023, 11), DateFilter::create(2024, 5),
            { { 2024, 1, 100, 100, std::nullopt, true }, { 2024, 2, 120, 20, std::nullopt, true },
                { 2024, 3, 500, 0, std::nullopt, false }, { 2024, 4, 479.5, -20.5, std::nullopt, true },
                { 2024, 5, 479.5, 0, std::nullopt, true } } },
        { "a window inside the history keeps the running balance", 10, DateFilter::create(2024, 4),
            DateFilter::create(2024, 4), { { 2024, 4, 479.5, -20.5, std::nullopt, true } } },
        { "dollars: from the bill before its creation, converted at 7", 11, DateFilter::create(2024, 1),
            DateFilter::create(2024, 4),
            { { 2024, 2, 10, 10, 70, true }, { 2024, 3, 7, -3, 49, true }, { 2024, 4, 7, 0, 49, true } } },
        { "a window ending before the start has no rows", 11, DateFilter::create(2023, 1),
            DateFilter::create(2024, 1), {} },
    };
    for (const Case &c : cases)
        expectRows(rowsOf(c.id, c.first, c.last), c.rows, c.what);
}

// The window runs to May, but the debt finished on 8 March, so April and May get no rows while
// March itself still does.
TEST_F(AssetMonthValuesTest, DebtsReadNegativeAndAFinishedOneStopsAtItsFinishMonth)
{
    Asset debt = account(20, Asset::typeDebtLoan, -300, localSeconds(2024, 1, 2), -300);
    debt.stype = Asset::stypeDebt;
    debt.status = Asset::statusFinished;
    debt.extra->ftime = localSeconds(2024, 3, 8);
    put(debt);
    stored(20, 2024, 2, 300); // typed with the wrong sign

    const auto rows = rowsOf(20, DateFilter::create(2024, 1), DateFilter::create(2024, 5));
    ASSERT_EQ(rows.size(), 3u) << "January to the finish month";
    EXPECT_DOUBLE_EQ(rows[0].getDisplayValue(), -300);
    // The stored 300 is shown as -300, in line with the other months of a debt. The next check
    // makes sure that this is still the stored row and not one worked out from bills.
    EXPECT_DOUBLE_EQ(rows[1].getDisplayValue(), -300);
    EXPECT_FALSE(rows[1].isCalculated);
    EXPECT_EQ(rows[2].time, AssetSnapshot::getDataTimeInSec(2024, 3));
}

TEST_F(AssetMonthValuesTest, SheetsPerMonthSumBothAccountsInTheBaseCurrency)
{
    seed();
    // Asks for the whole year, yet only five sheets come back, because months after the last
    // completed one are left out.
    const SheetList sheets
        = awaitTask(AssetTrendDataLoader::load(DateFilter::create(2024, 1), DateFilter::create(2024, 12)));
    struct Want {
        int month;
        double totalAsset;
        // The dollars join in February, at 120 + 70 = 190. March is 500 + 49 = 549, and April
        // 479.5 + 49 = 528.5. May has no bills and repeats April.
        int count;
    } want[] = { { 1, 100, 1 }, { 2, 190, 2 }, { 3, 549, 2 }, { 4, 528.5, 2 }, { 5, 528.5, 2 } };
    ASSERT_EQ(sheets.size(), std::size(want)) << "the range is cut at last month";
    for (size_t i = 0; i < sheets.size(); ++i) {
        EXPECT_EQ(sheets[i]->timeInSec, AssetSnapshot::getDataTimeInSec(2024, want[i].month));
        EXPECT_DOUBLE_EQ(sheets[i]->totalAsset, want[i].totalAsset) << "month " << want[i].month;
        EXPECT_EQ(sheets[i]->assetCount, want[i].count) << "month " << want[i].month;
        // Even the first sheet has a predecessor, so a difference can be taken without a null
        // check; for January it is an unset sheet for December.
        ASSERT_TRUE(sheets[i]->lastSheet);
        if (i > 0) {
            EXPECT_EQ(sheets[i]->lastSheet, sheets[i - 1]);
        }
    }
    EXPECT_FALSE(sheets[0]->lastSheet->isSet()) << "December 2023 had nothing";
    // February less January: 190 - 100.
    EXPECT_DOUBLE_EQ(sheets[1]->getDiffValue().first, 90);
}

// The account starts in March, so January and February have no rows. The last argument of load
// decides whether such months are dropped or returned as unset sheets.
TEST_F(AssetMonthValuesTest, MonthsWithoutRowsAreSkippedUnlessAskedFor)
{
    put(account(30, Asset::typeCommon, 40, localSeconds(2024, 3, 4), 40));
    const auto range = [](bool empty) {
        return awaitTask(
            AssetTrendDataLoader::load(DateFilter::create(2024, 1), DateFilter::create(2024, 4), empty));
    };
    const SheetList skipped = range(false);
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_EQ(skipped[0]->timeInSec, AssetSnapshot::getDataTimeInSec(2024, 3));
    // Skipped months do not become predecessors: March links back to December 2023, not to the
    // empty February.
    EXPECT_EQ(skipped[0]->lastSheet->timeInSec, AssetSnapshot::getDataTimeInSec(2023, 12))
        << "the month before the range";
    const SheetList all = range(true);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_FALSE(all[0]->isSet());
    // April has no bill, so it repeats the 40 from March.
    EXPECT_DOUBLE_EQ(all[3]->totalAsset, 40);
}

// Checks that each kind of filter is reduced to a first and last month, both inclusive. Days are
// dropped, so a range from 5 November 2022 to 1 February 2023 covers all of November through
// February, across the year end.
TEST(AssetTrendRange, DateFiltersGiveTheirFirstAndLastMonth)
{
    ScopedTimeZone zone("Asia/Shanghai");
    struct Case {
        const char *what;
        DateFilter filter;
        int y1, m1, y2, m2;
    } cases[] = {
        { "a year", DateFilter::newYearFilter(2023), 2023, 1, 2023, 12 },
        { "a month", DateFilter::create(2024, 2), 2024, 2, 2024, 2 },
        { "a range", DateFilter().setTimeRangeFilter(localDateTime(2022, 11, 5), localDateTime(2023, 2, 1)),
            2022, 11, 2023, 2 },
    };
    for (const Case &c : cases) {
        // The result unpacks as first, then last; year and month are compared separately so that a
        // failure shows which part is off.
        const auto [first, last] = AssetTrendDataLoader::ensureDateRange(c.filter);
        EXPECT_EQ(first.year, c.y1) << c.what;
        EXPECT_EQ(first.month, c.m1) << c.what;
        EXPECT_EQ(last.year, c.y2) << c.what;
        EXPECT_EQ(last.month, c.m2) << c.what;
    }
}

} // namespace
