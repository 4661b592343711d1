/*
 * Checks how a snapshot is dated and named, which sign it shows and how a list of stored rows is
 * read. A month row carries midnight of the month's last day and a live one the first day of the
 * month. The identifier joins the account id and that day, so a live value never has the
 * identifier of a stored month.
 */
#include "bean/asset_snapshot.h"

#include "../asset/asset_fixture.h"
#include "../bean/tz_guard.h"
#include "utils/logger/logger.h"

#include <gtest/gtest.h>

using asset_fixture::account;
using asset_fixture::card;
using asset_fixture::debtLoan;

namespace {

TEST(AssetSnapshotRules, MonthTimesAndIdentifiers)
{
    // Berlin changes to summer time on 30 March 2025, so the March case goes wrong if days are
    // counted as 24 hours each.
    TzGuard tz("Europe/Berlin");
    struct Case {
        int year, month;
        QDate last;
    } cases[] = { { 2025, 8, { 2025, 8, 31 } }, { 2024, 2, { 2024, 2, 29 } }, { 2025, 2, { 2025, 2, 28 } },
        { 2025, 12, { 2025, 12, 31 } }, { 2025, 3, { 2025, 3, 31 } } };
    for (const Case &c : cases) {
        const qint64 t = AssetSnapshot::getDataTimeInSec(c.year, c.month);
        EXPECT_EQ(fromSeconds(t), QDateTime(c.last, QTime(0, 0))) << c.year << "-" << c.month;
        EXPECT_EQ(AssetSnapshot::newDataId(7, t), "7" + c.last.toString("yyyyMMdd"));
    }

    Clock::setInstance(std::make_shared<ManualClock>(localSeconds(2025, 8, 17, 15) * 1000));
    Asset a = card(7, -100, 40);
    const AssetSnapshot live = AssetSnapshot::newRealtimeSnap(a);
    EXPECT_EQ(live.dataid, QStringLiteral("720250801"));
    EXPECT_EQ(live.time, localSeconds(2025, 8, 1));
    // The balance less the second amount given to the card: -100 - 40 = -140.
    EXPECT_DOUBLE_EQ(live.value, -140);
    EXPECT_TRUE(live.isRealtimeValue);
    EXPECT_TRUE(live.isCalculated);
}

TEST(AssetSnapshotRules, DisplayValueNormalisesDebtsAndLoans)
{
    // A debt shows as negative and a loan as positive whatever sign was stored. Other accounts,
    // and a snapshot without one, keep their sign. An adjusted value wins and is shown as it is,
    // so the last debt stays at +12.5.
    struct Case {
        std::optional<Asset> account;
        double value;
        std::optional<double> adjusted;
        double shown;
    } cases[] = {
        { debtLoan(1, Asset::stypeDebt, 0), 300, std::nullopt, -300 },
        { debtLoan(1, Asset::stypeDebt, 0), -300, std::nullopt, -300 },
        { debtLoan(1, Asset::stypeLoan, 0), -80, std::nullopt, 80 },
        { account(1, 1, 0), -5, std::nullopt, -5 },
        { std::nullopt, 9, std::nullopt, 9 },
        { debtLoan(1, Asset::stypeDebt, 0), 300, 12.5, 12.5 },
    };
    for (const Case &c : cases) {
        AssetSnapshot s;
        s.asset = c.account;
        s.value = c.value;
        s.adjustedValue = c.adjusted;
        EXPECT_DOUBLE_EQ(s.getDisplayValue(), c.shown) << c.value;
    }
}

TEST(AssetSnapshotRules, OneMalformedSnapshotIsSkippedAndLogged)
{
    QStringList logged;
    Logger::setSink([&](Logger::Level, const QString &line) { logged << line; });
    const bool wasEnabled = Logger::enabled();
    Logger::setEnabled(true);
    // The second row has text for its value and the third has only an identifier. Neither is read,
    // yet just one line is logged, the one quoting the bad value.
    const std::vector<Json> rows {
        Json::parse(R"({"dataid":"120250831","userid":"u1","assetid":1,"time":5,"value":2.5})"),
        Json::parse(R"({"dataid":"2","userid":"u1","assetid":2,"time":5,"value":"lots"})"),
        Json::parse(R"({"dataid":"3"})"),
        Json::parse(R"({"dataid":"320250831","userid":"u1","assetid":3,"time":5,"value":-1})")
    };
    const auto read = AssetSnapshot::readAll(rows);
    // The sink refers to a local list, so it is removed before the first ASSERT, which could leave
    // the test early.
    Logger::setEnabled(wasEnabled);
    Logger::setSink(nullptr);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].assetid, 1);
    EXPECT_EQ(read[1].assetid, 3);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("lots"));
}

} // namespace
