// Month values in a process started the way the application starts: the base
// currency that decides which rows need converting comes through the wiring.
#include "assetrecord/assetline/asset_line_presenter.h"
#include "assetrecord/assettrend/asset_trend_data_loader.h"

#include "asset_record_fixture.h"
#include "common/time/local_date.h"
#include "core/session/session_context.h"
#include "database/asset_dao.h"
#include "database/currency_dao.h"
#include "support/scoped_clock.h"
#include "support/shipped_startup_fixture.h"

#include <gtest/gtest.h>

namespace {

using AssetRecordStartupTest = ShippedStartupFixture;

TEST_F(AssetRecordStartupTest, TheSessionsBaseCurrencyDecidesWhichMonthRowsAreConverted)
{
    startShipped();
    AccountManager::instance().onPreLogin(
        Json { { "id", "u77" }, { "time", localSeconds(2022, 12, 1) } }, QStringLiteral("tok"));
    ASSERT_TRUE(SessionContext::instance().signedIn());
    UserApiConfigs::updateBaseCurrency(QStringLiteral("HKD"));
    // Today is set to June 2024, so the May that is loaded below is already over.
    ScopedManualClock clock(localSeconds(2024, 6, 15, 12) * 1000);

    // Prices are given against the session's base: HKD is 1, and one CNY is worth 1.1 HKD.
    awaitTask(CurrencyDao().saveAll(
        std::vector<Currency> { pricedCurrency("CNY", 1.1), pricedCurrency("HKD", 1) }));
    // Opened in May with 100, still holding 100 and without bills, so each account is worth 100 at
    // the end of May in its own currency.
    const auto make = [](qint64 id, const char *currency) {
        return recordAccount(
            QStringLiteral("u77"), id, Asset::typeCommon, 100, localSeconds(2024, 5, 2), 100, currency);
    };
    awaitTask(AssetDao().saveAll(std::vector<Asset> { make(1, ""), make(2, "HKD"), make(3, "CNY") }));

    const SheetList sheets
        = awaitTask(AssetTrendDataLoader::load(DateFilter::create(2024, 5), DateFilter::create(2024, 5)));
    ASSERT_EQ(sheets.size(), 1u);
    std::map<qint64, std::optional<double>> inBase;
    // Collects the values by account id, so the checks do not depend on the group an account was
    // filed under.
    for (const auto &list : sheets[0]->snapMap)
        for (const auto &snap : list)
            inBase[snap->assetid] = snap->valueInBase;
    EXPECT_EQ(inBase[1], std::nullopt) << "no currency: the base";
    EXPECT_EQ(inBase[2], std::nullopt) << "HKD is the session's base";
    EXPECT_EQ(inBase[3], 110.0) << "CNY converted into HKD";
    // A missing id would read as nullopt in the map too. This sum, 100 + 100 + 110, is what shows
    // that the first two accounts were loaded.
    EXPECT_DOUBLE_EQ(sheets[0]->totalAsset, 310);
}

} // namespace
