/*
 * Compares balance sheets with figures worked out by hand. The realtime tests send accounts
 * through AssetStat into a sheet, which files them under an asset and a liability card, and
 * shape() turns the rows into a short text so that a whole layout is checked at once. The tests of
 * ratios and monthly change set the totals directly and need no accounts. The filing test adds
 * snapshots one by one and regroups, since rows and totals are read after that step.
 */
#include "assetrecord/data/balance_sheet.h"

#include "../asset/asset_fixture.h"
#include "../bean/tz_guard.h"
#include "asset/asset_stat.h"
#include "assetrecord/data/debt_ratio.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using asset_fixture::account;
using asset_fixture::card;
using asset_fixture::debtLoan;
using asset_fixture::rates;

namespace {

// Each test starts with a reset session and a key-value store in its own temporary folder, so no
// setting carries over from another test.
class BalanceSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SessionContext::instance().reset();
        KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
        KV::init();
    }
    // Runs before the members are destroyed, so the store is reset while its folder still exists.
    void TearDown() override { KV::resetForTest(); }

    // Uses the fixture's fixed rates and always August 2025, so the expected totals and dates can
    // be written out as constants.
    BalanceSheet sheetOf(const std::vector<Asset> &accounts)
    {
        AssetStat stat;
        stat.setAssetList(accounts, 0, true, true, { .priceMap = rates() });
        return BalanceSheet::newSheetFromAssetStat(stat, 2025, 8);
    }
    QTemporaryDir dir;
};

// Writes a card header as G and its type, a subgroup header as S and its subtype, and an account
// row as its id, with a dot if it closes the card. "G1 S11 1 2." is the asset card with one cash
// subgroup holding accounts 1 and 2. Headers are sorted out first, so snap is followed for account
// rows only.
QString shape(const BalanceSheet &sheet)
{
    QStringList out;
    for (const auto &row : sheet.items) {
        if (row.isGroupHeader())
            out << QStringLiteral("G%1").arg(row.type);
        else if (row.isSubGroupHeader())
            out << QStringLiteral("S%1").arg(row.subType);
        else
            out << QString::number(row.snap->assetid) + (row.isLast ? "." : "");
    }
    return out.join(' ');
}

// The expected layout is in the notation of shape(), and an empty text means a sheet without rows.
// Liabilities are given as negative amounts.
struct SheetCase {
    const char *name;
    std::vector<Asset> accounts;
    const char *rows;
    double asset, liability;
    int assetCount, liabilityCount;
};

TEST_F(BalanceSheetTest, RealtimeSheetFilesAndTotalsByHand)
{
    // In the mixed case the assets are 1000 + 50 + 200 = 1250 and the liabilities -300 - 100 =
    // -400. In the foreign one 100 USD at 7 and 100 HKD at 0.9 give 790, and the debt is -500 * 7
    // = -3500. The liability card has no subgroup headers.
    const SheetCase cases[] = {
        { "no accounts", {}, "", 0, 0, 0, 0 },
        { "only uncounted accounts", { account(1, 1, 10, "", 0) }, "", 0, 0, 0, 0 },
        { "cash, a card each side, a loan and a debt",
            { account(1, 1, 1000), card(2, 50), card(3, -300), debtLoan(4, Asset::stypeLoan, 200),
                debtLoan(5, Asset::stypeDebt, -100) },
            // Cards lead the type order: 2 and 3 are filed first. Only the
            // last row of each side closes its card.
            "G1 S11 2 1 S12 4. G2 3 5.", 1250, -400, 3, 2 },
        { "a negative cash balance stays under cash and lowers the assets",
            { account(1, 1, 100), account(2, 1, -30) }, "G1 S11 1 2.", 70, 0, 2, 0 },
        { "a cash group summing to 0 is listed but not counted", { account(1, 1, 100), account(2, 1, -100) },
            "G1 S11 1 2.", 0, 0, 0, 0 },
        { "zero balances, a positive debt and a non-positive loan are not filed",
            { card(1, 0), debtLoan(2, Asset::stypeDebt, 30), debtLoan(3, Asset::stypeLoan, -5),
                account(4, 1, 0) },
            "", 0, 0, 0, 0 },
        { "foreign currencies, a foreign debt too, are converted",
            { account(1, 1, 100, "USD"), debtLoan(2, Asset::stypeDebt, -500, "USD"),
                debtLoan(3, Asset::stypeLoan, 100, "HKD") },
            "G1 S11 1 S12 3. G2 2.", 790, -3500, 2, 1 },
        { "a card's open instalments are left out of its value", { card(1, -100, 50) }, "G2 1.", 0, -150, 0,
            1 },
    };
    for (const SheetCase &c : cases) {
        const BalanceSheet sheet = sheetOf(c.accounts);
        EXPECT_EQ(shape(sheet), QString::fromLatin1(c.rows)) << c.name;
        EXPECT_DOUBLE_EQ(sheet.totalAsset, c.asset) << c.name;
        EXPECT_DOUBLE_EQ(sheet.totalLiability, c.liability) << c.name;
        EXPECT_EQ(sheet.assetCount, c.assetCount) << c.name;
        EXPECT_EQ(sheet.liabilityCount, c.liabilityCount) << c.name;
        // A sheet is set as soon as it has rows, even if they sum to 0 and count as none. The
        // comparison looks at the first character, which is 0 for an empty text.
        EXPECT_EQ(sheet.isSet(), *c.rows != 0) << c.name;
    }
}

TEST_F(BalanceSheetTest, RealtimeSnapshotsCarryTheMonthAndTheirBaseValue)
{
    // The sheet's time is a local midnight, so the zone must be fixed before the sheet is built.
    TzGuard tz("Asia/Shanghai");
    const BalanceSheet sheet = sheetOf({ account(7, 1, 5), account(8, 1, 5, "USD") });
    EXPECT_EQ(sheet.timeInSec, localSeconds(2025, 8, 31));
    const auto &snaps = sheet.snapMap[BalanceSheetItemWrapper::subAssetCash];
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(snaps[0]->dataid, QStringLiteral("720250831"));
    // An account in the base currency has no separate base value; the one in USD has 5 * 7 = 35.
    EXPECT_FALSE(snaps[0]->valueInBase);
    EXPECT_DOUBLE_EQ(*snaps[1]->valueInBase, 35);
    EXPECT_TRUE(snaps[0]->isCalculated);
}

TEST_F(BalanceSheetTest, DerivedFigures)
{
    // The ratio is the liabilities' size over the assets, 300 / 1000 = 0.3, and the percent is the
    // assets' part of both sizes, 1000 / 1300. Without assets there is nothing to divide by: the
    // ratio is 1 if something is owed and 0 if not, and the percent is 0.
    struct Case {
        double asset, liability, ratio, percent, balance;
        const char *level;
    } cases[] = {
        { 1000, -300, 0.3, 1000.0 / 1300, 700, "30% ~ 50%" },
        { 0, -500, 1, 0, -500, ">= 100%" },
        { -20, 0, 0, 0, -20, "< 30%" },
        { 0, 0, 0, 0, 0, "< 30%" },
        { 100, -50, 0.5, 100.0 / 150, 50, "50% ~ 70%" },
        { 100, -70, 0.7, 100.0 / 170, 30, "70% ~ 100%" },
        { 100, -29.99, 0.2999, 100 / 129.99, 70.01, "< 30%" },
    };
    for (const Case &c : cases) {
        BalanceSheet s(0);
        s.totalAsset = c.asset;
        s.totalLiability = c.liability;
        EXPECT_DOUBLE_EQ(s.getDebtRatio(), c.ratio) << c.asset << " " << c.liability;
        EXPECT_DOUBLE_EQ(s.getPercent(), c.percent) << c.asset << " " << c.liability;
        EXPECT_NEAR(s.getTotalBalance(), c.balance, 1e-9);
        EXPECT_EQ(DebtRatio::getLevel(s.getDebtRatio()).range, QString::fromLatin1(c.level));
    }
    EXPECT_EQ(DebtRatio::getLevels().size(), 5u);
}

TEST_F(BalanceSheetTest, ChangeAgainstThePreviousMonth)
{
    // The relative change divides by the size of the previous total, so going from -100 to 50 is a
    // rise of 150 / 100 = 1.5, not a fall. From 0 it is given as 0.
    struct Case {
        double previous, current, change, relative;
    } cases[] = { { 0, 200, 200, 0 }, { -100, 50, 150, 1.5 }, { 400, 300, -100, -0.25 } };
    for (const Case &c : cases) {
        auto last = std::make_shared<BalanceSheet>(0);
        last->totalAsset = c.previous;
        BalanceSheet now(1);
        now.totalAsset = c.current;
        // Without a previous sheet both figures are 0, not the full current total.
        EXPECT_EQ(now.getDiffValue(), std::make_pair(0.0, 0.0));
        now.lastSheet = last;
        EXPECT_DOUBLE_EQ(now.getDiffValue().first, c.change);
        EXPECT_DOUBLE_EQ(now.getDiffValue().second, c.relative);
    }
}

TEST_F(BalanceSheetTest, FilingSkipsZeroesDuplicatesAndSnapshotsWithoutAnAccount)
{
    BalanceSheet sheet(0);
    auto snap = std::make_shared<AssetSnapshot>();
    snap->value = 5;
    snap->assetid = 1;
    snap->asset = account(1, 1, 5);
    EXPECT_TRUE(sheet._addItem(snap));
    EXPECT_FALSE(sheet._addItem(snap));
    auto zero = std::make_shared<AssetSnapshot>();
    zero->asset = account(2, 1, 0);
    EXPECT_FALSE(sheet._addItem(zero));
    auto orphan = std::make_shared<AssetSnapshot>();
    orphan->value = 9;
    // A snapshot without an account is accepted here but has no subtype, and after regrouping it
    // is in neither the rows nor the total, which stays 5 and not 5 + 9 = 14.
    EXPECT_TRUE(sheet._addItem(orphan));
    EXPECT_EQ(BalanceSheet::getSnapSubType(*orphan), BalanceSheetItemWrapper::subTypeNone);
    sheet.reGroup();
    EXPECT_EQ(shape(sheet), QStringLiteral("G1 S11 1."));
    EXPECT_DOUBLE_EQ(sheet.totalAsset, 5);
}

// Each lower bound is inclusive, so 0.3 is already in "30% ~ 50%" while 0.2999 is below it. The
// top level has no upper end and takes 7 as well.
TEST(DebtRatio, BoundsBelongToTheHigherLevel)
{
    const std::pair<double, const char *> cases[] = { { 0.2999, "< 30%" }, { 0.3, "30% ~ 50%" },
        { 0.5, "50% ~ 70%" }, { 0.7, "70% ~ 100%" }, { 1.0, ">= 100%" }, { 7, ">= 100%" } };
    for (const auto &[ratio, range] : cases)
        EXPECT_EQ(DebtRatio::getLevel(ratio).range, QString::fromLatin1(range)) << ratio;
}

} // namespace
