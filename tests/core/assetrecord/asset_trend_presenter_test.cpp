// The trend page's loads: the live sheet joins a range that holds today, and
// only the latest request changes the page.
#include "assetrecord/assettrend/asset_trend_presenter.h"
#include "assetrecord/setup/asset_record_setup.h"
#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"

#include "asset_record_fixture.h"

#include <gtest/gtest.h>

namespace {

class AssetTrendPresenterTest : public AssetRecordFixture { };

TEST_F(AssetTrendPresenterTest, TheLiveSheetEndsAThisYearRangeAndAStoredValueFromTheServerIsUsed)
{
    // Opened in April with 50, at 80 now and without bills, so each month shows where its value
    // came from: 50 is the initial amount, 60 the server's row, 80 the current balance.
    put(account(10, Asset::typeCommon, 80, localSeconds(2024, 4, 2), 50));
    Json snap { { "dataid",
                    AssetSnapshot::newDataId(10, AssetSnapshot::getDataTimeInSec(2024, 5)).toStdString() },
        { "userid", uid.toStdString() }, { "assetid", 10 },
        { "time", AssetSnapshot::getDataTimeInSec(2024, 5) }, { "value", 60.0 } };
    peer->addOperation("assetline/list", [snap](const PeerRequest &, const QString &) {
        return apiOk(Json { { "list", Json::array({ snap }) } });
    });
    AssetTrendPresenter p;
    int changes = 0;
    p.onChanged = [&] { ++changes; };
    awaitTask(p.refreshFromDB(true));
    EXPECT_FALSE(p.loading);
    ASSERT_EQ(p.sheets.size(), 3u) << "June live, May, April; newest first";
    EXPECT_EQ(p.sheets[0]->timeInSec, AssetSnapshot::getDataTimeInSec(2024, 6));
    EXPECT_DOUBLE_EQ(p.sheets[0]->totalAsset, 80) << "the live balance";
    // The list runs from newest to oldest, so the previous month's sheet is the next entry, not
    // the one before.
    EXPECT_EQ(p.sheets[0]->lastSheet, p.sheets[1]);
    EXPECT_DOUBLE_EQ(p.sheets[1]->totalAsset, 60) << "the server's stored May";
    EXPECT_DOUBLE_EQ(p.sheets[2]->totalAsset, 50);
    EXPECT_GT(changes, 0);

    // The account was opened in 2024 and today lies outside 2023, so neither a calculated nor a
    // live sheet is due.
    p.dateFilter = DateFilter::newYearFilter(2023);
    awaitTask(p.refreshFromDB(false));
    EXPECT_TRUE(p.sheets.empty()) << "a past year without rows has no live sheet";
}

TEST_F(AssetTrendPresenterTest, OnlyTheLatestOfTwoLoadsIsShown)
{
    // Opened in April 2023, so both years asked for below have something to show and an empty page
    // cannot pass for the right one.
    put(account(10, Asset::typeCommon, 80, localSeconds(2023, 4, 2), 50));
    AssetTrendPresenter p;
    p.dateFilter = DateFilter::newYearFilter(2024);
    // Both loads are started before either is awaited, so they overlap. Each has its own year,
    // because the filter is changed between the two calls.
    auto first = p.refreshFromDB(false);
    p.dateFilter = DateFilter::newYearFilter(2023);
    auto second = p.refreshFromDB(false);
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    // A sheet left over from the first load would change this count or put a 2024 month in front.
    ASSERT_EQ(p.sheets.size(), 9u) << "April to December 2023 only";
    EXPECT_EQ(p.sheets.front()->timeInSec, AssetSnapshot::getDataTimeInSec(2023, 12));
    EXPECT_FALSE(p.loading);
}

TEST_F(AssetTrendPresenterTest, AFinishedDebtWithoutEndDateRaisesTheNotice)
{
    // No end date is set on this debt; together with the finished status that is what the notice
    // is about.
    Asset debt = account(20, Asset::typeDebtLoan, -30, localSeconds(2024, 1, 2), -30);
    debt.stype = Asset::stypeDebt;
    debt.status = Asset::statusFinished;
    put(debt);
    AssetTrendPresenter p;
    awaitTask(p.refreshFromDB(false));
    EXPECT_TRUE(p.hasDebtLoanWithoutEndDate);
}

TEST_F(AssetTrendPresenterTest, SetUpStoresItsTimeOnlyAfterTheServerAccepted)
{
    AssetRecordSetup setup;
    // The same setup object is used again below, so a refused attempt must leave nothing stored
    // and must not stop a later one.
    peer->failNext("/assetline/init", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(setup.init()));
    EXPECT_FALSE(AssetRecordSetup::isSetUp());
    EXPECT_FALSE(UserApiConfigs::isAssetRecordOpened());

    peer->addOperation("assetline/init", [](const PeerRequest &, const QString &) {
        return apiOk(Json { { "v", 1718000000 } });
    });
    const auto done = awaitTask(setup.init());
    ASSERT_TRUE(done);
    // The time in the reply's "v" is handed back as the result.
    EXPECT_EQ(done.value(), 1718000000);
    EXPECT_TRUE(AssetRecordSetup::isSetUp());
    EXPECT_TRUE(UserApiConfigs::isAssetRecordOpened());
}

} // namespace
