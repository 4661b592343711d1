// Month values in a process started the way the application starts: the base
// currency that decides which rows need converting comes through the wiring.
#include "assetrecord/assetline/asset_line_presenter.h"
#include "assetrecord/assettrend/asset_trend_data_loader.h"

#include "core/session/session_context.h"
#include "database/asset_dao.h"
#include "database/currency_dao.h"
#include "support/scoped_clock.h"
#include "support/shipped_startup_fixture.h"
#include "utils/local_date.h"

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
    ScopedManualClock clock(localSeconds(2024, 6, 15, 12) * 1000);

    Currency cny;
    cny.symbol = QStringLiteral("CNY");
    cny.baseprice = 1.1;
    cny.pricetime = 1700000000;
    cny.name = cny.symbol;
    Currency hkd;
    hkd.symbol = QStringLiteral("HKD");
    hkd.baseprice = 1;
    hkd.pricetime = 1700000000;
    hkd.name = hkd.symbol;
    awaitTask(CurrencyDao().saveAll(std::vector<Currency> { cny, hkd }));
    const auto make = [](qint64 id, const char *currency) {
        Asset a(QStringLiteral("u77"));
        a.assetId = id;
        a.name = QStringLiteral("a%1").arg(id);
        a.icon = QString();
        a.type = Asset::typeCommon;
        a.incount = 1;
        a.money = 100;
        a.createtime = localSeconds(2024, 5, 2);
        a.extra = AssetExtra();
        a.extra->initmoney = 100;
        if (*currency)
            a.currency = QString::fromLatin1(currency);
        return a;
    };
    awaitTask(AssetDao().saveAll(std::vector<Asset> { make(1, ""), make(2, "HKD"), make(3, "CNY") }));

    const SheetList sheets
        = awaitTask(AssetTrendDataLoader::load(DateFilter::create(2024, 5), DateFilter::create(2024, 5)));
    ASSERT_EQ(sheets.size(), 1u);
    std::map<qint64, std::optional<double>> inBase;
    for (const auto &list : sheets[0]->snapMap)
        for (const auto &snap : list)
            inBase[snap->assetid] = snap->valueInBase;
    EXPECT_EQ(inBase[1], std::nullopt) << "no currency: the base";
    EXPECT_EQ(inBase[2], std::nullopt) << "HKD is the session's base";
    EXPECT_EQ(inBase[3], 110.0) << "CNY converted into HKD";
    EXPECT_DOUBLE_EQ(sheets[0]->totalAsset, 310);
}

} // namespace
