/*
 * Checks how a list of accounts becomes totals, display rows and shared credit figures. The
 * builders from asset_fixture make the accounts, setAssetList takes them with a status filter and
 * options for groups and prices, and the tests then read the getters, itemList, groupSets and the
 * accounts themselves. Money owed is negative throughout, so liability is credit plus debt, and
 * what is left is the total plus the liability. Folding state travels through KV, which is why the
 * fixture gives every test a fresh store.
 */
#include "asset/asset_stat.h"

#include "asset_fixture.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using asset_fixture::account;
using asset_fixture::card;
using asset_fixture::currency;
using asset_fixture::debtLoan;
using asset_fixture::group;
using asset_fixture::inGroup;
using asset_fixture::priceMap;
using asset_fixture::PriceRows;
using asset_fixture::rates;

namespace {

class AssetStatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SessionContext::instance().reset();
        // The path has to be set before init, so that init works on the temporary file and folding
        // keys saved by one test cannot reach the next.
        KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
        KV::init();
    }
    void TearDown() override
    {
        KV::resetForTest();
        SessionContext::instance().reset();
    }
    // gtest destroys the fixture after TearDown, so the folder still exists while KV is being
    // reset.
    QTemporaryDir dir;
};

// One row of the table below. The sums are tied together: liability = credit + debt and left =
// total + liability, so a new row must keep both. For example, 1609 with credit -70 and debt -700
// gives liability -770 and left 839.
struct TotalsCase {
    const char *name;
    std::vector<Asset> accounts;
    std::vector<AssetGroup> groups;
    int status;
    double total, credit, debt, loan, liability, left, install;
};

TEST_F(AssetStatTest, TotalsMatchHandSums)
{
    // Status 0 lists the accounts in normal use, -1 lists hidden ones too. A card with a positive
    // balance counts as an asset, which is where the 30 in the first row goes. Capped means that a
    // debt of +30 or a loan of -10 adds 0 instead of turning its sign against the sum. The rates
    // are 7 for USD and 0.9 for HKD, so 10 HKD adds 9.
    const TotalsCase cases[] = {
        { "ordinary accounts and cards; a card's instalments leave its balance",
            { account(1, 1, 1000), account(2, 4, 500.5), card(3, -500, 200), card(4, 30) }, {}, 0,
            // 1000 + 500.5 + 30; the first card owes 500 + 200.
            1530.5, -700, 0, 0, -700, 830.5, 200 },
        { "hidden accounts stay out of a status 0 list",
            { account(1, 1, 100), account(2, 1, 50, "", 1, Asset::statusHidden), card(3, -20) }, {}, 0, 100,
            -20, 0, 0, -20, 80, 0 },
        { "hidden accounts count in an all-status list",
            { account(1, 1, 100), account(2, 1, 50, "", 1, Asset::statusHidden), card(3, -20) }, {}, -1, 150,
            -20, 0, 0, -20, 130, 0 },
        { "accounts not counted are listed but add nothing, instalments included",
            { account(1, 1, 100), account(2, 1, 200, "", 0), card(3, -100, 50, "", 0) }, {}, 0, 100, 0, 0, 0,
            0, 100, 0 },
        { "debts and loans: capped balances, finished ones nowhere",
            { debtLoan(1, Asset::stypeDebt, -1200), debtLoan(2, Asset::stypeDebt, 30),
                debtLoan(3, Asset::stypeLoan, 800), debtLoan(4, Asset::stypeLoan, -10),
                debtLoan(5, Asset::stypeDebt, -999, "", 0, Asset::statusFinished) },
            {}, -1, 800, 0, -1200, 800, -1200, -400, 0 },
        { "foreign currencies, debts and loans included, are converted before summing",
            { account(1, 1, 100, "USD"), account(2, 1, 10, "HKD"), card(3, -10, 0, "USD"),
                debtLoan(4, Asset::stypeDebt, -100, "USD"), debtLoan(5, Asset::stypeLoan, 1000, "HKD") },
            {}, 0,
            // 700 + 9 + 900 in assets; 70 on the card and 700 borrowed.
            1609, -70, -700, 900, -770, 839, 0 },
        { "an account whose group is gone counts with the ungrouped ones",
            { inGroup(account(1, 1, 100), "gone"), inGroup(account(2, 1, 50), "g1"), account(3, 1, 7) },
            { group("g1", "Family") }, 0, 157, 0, 0, 0, 0, 157, 0 },
        { "accounts of custom groups count once",
            { inGroup(account(1, 1, 100), "g1"), inGroup(card(2, -40), "g1"),
                inGroup(debtLoan(3, Asset::stypeDebt, -300), "g1"), account(4, 1, 10) },
            { group("g1", "Family") }, 0, 110, -40, -300, 0, -340, -230, 0 },
    };
    for (const TotalsCase &c : cases) {
        // A new object per case, because a list set without prices keeps the rates of the one
        // before it.
        AssetStat stat;
        stat.setAssetList(
            c.accounts, c.status, true, true, { .customGroups = c.groups, .priceMap = rates() });
        EXPECT_DOUBLE_EQ(stat.getTotalMoney(), c.total) << c.name;
        EXPECT_DOUBLE_EQ(stat.getTotalCredit(), c.credit) << c.name;
        EXPECT_DOUBLE_EQ(stat.getDebtMoney(), c.debt) << c.name;
        EXPECT_DOUBLE_EQ(stat.getLoanMoney(), c.loan) << c.name;
        EXPECT_DOUBLE_EQ(stat.getTotalLiability(), c.liability) << c.name;
        EXPECT_DOUBLE_EQ(stat.getLeft(), c.left) << c.name;
        // Instalments are held as a positive sum although they deepen the card's debt: -500 with
        // 200 in instalments reads -700 in credit and 200 here.
        EXPECT_DOUBLE_EQ(stat.installMoney, c.install) << c.name;
    }
}

TEST_F(AssetStatTest, PrincipalsAndGroupTotals)
{
    // The last argument of debtLoan is the principal, which is kept apart from the balance and may
    // differ from it: loan 3 has 20 still open out of 1000 lent.
    AssetStat stat;
    stat.setAssetList(
        { debtLoan(1, Asset::stypeDebt, 30, "", -100), debtLoan(2, Asset::stypeDebt, -50, "USD", -80),
            debtLoan(3, Asset::stypeLoan, 20, "", 1000), inGroup(account(4, 1, 100), "g1"),
            inGroup(card(5, -40, 10), "g1"), inGroup(account(6, 1, 5, "", 0), "g1") },
        0, true, true, { .customGroups = { group("g1", "Family") }, .priceMap = rates() });
    // A positive debt adds no balance but its principal: -100 + -80 x 7.
    EXPECT_DOUBLE_EQ(stat.getDebtPrincipal(), -660);
    // The principal is summed as stored, not limited by the open balance of 20.
    EXPECT_DOUBLE_EQ(stat.getLoanPrincipal(), 1000);
    ASSERT_TRUE(stat.groupSets.contains(QStringLiteral("g1")));
    // The card enters with its instalments; the uncounted account not at all.
    EXPECT_DOUBLE_EQ(stat.groupSets[QStringLiteral("g1")].moneyMap.value(QStringLiteral("CNY")), 50);
}

TEST_F(AssetStatTest, RowsFollowTypesAndGroups)
{
    // The ids are deliberately out of display order. Types 2, 1, 4, 5 and 6 are mixed, two
    // accounts sit in g1, and the one account of g2 is hidden.
    std::vector<Asset> accounts { account(1, 1, 10), card(2, -5), account(3, 4, 3), card(4, 7),
        debtLoan(5, Asset::stypeDebt, -9), account(6, 6, 1), inGroup(account(7, 1, 2), "g1"),
        inGroup(account(8, 1, 1), "g1"), inGroup(account(9, 1, 4, "", 1, Asset::statusHidden), "g2") };
    // Index 7 is account 8. The lower sort value has to bring it ahead of account 7, although it
    // comes later in the input.
    accounts[7].sort = -1;
    AssetStat stat;
    stat.setAssetList(accounts, 0, true, true, { .customGroups = { group("g1", "A"), group("g2", "B") } });

    // The rows are flattened to one string so that a single comparison covers order, headers and
    // group ends: G: is a group header, T a type header, a bare number an account, and a dot
    // follows the last account under its header.
    QStringList shape;
    for (const AssetItem &item : stat.itemList) {
        if (item.isGroupHeader())
            shape << "G:" + item.group->id;
        else if (item.isTypeHeader())
            shape << "T" + QString::number(*item.type);
        else
            shape << QString::number(item.asset->assetId) + (item.asset->isLastInGroup ? "." : "");
    }
    // g2 holds only a hidden account: no header. Credit cards lead the
    // ungrouped accounts; type 6 gets an empty header and no rows.
    EXPECT_EQ(shape.join(' '), "G:g1 8 7. T2 2 4. T1 1. T4 3. T5 5. T6");
    // Nine accounts less the hidden one and the one of type 6.
    EXPECT_EQ(stat.assetList.size(), 7u);

    // Rows 0 to 2 are the g1 header and its two accounts, which puts the T2 header at index 3.
    const AssetItem &creditHeader = stat.itemList[3];
    EXPECT_TRUE(creditHeader.showCreditInfo);
    // The header sums its two cards, -5 + 7, so a card in credit offsets one that owes.
    EXPECT_DOUBLE_EQ(creditHeader.currencySet->moneyMap.value(QStringLiteral("CNY")), 2);
    EXPECT_TRUE(stat.itemList.back().currencySet->isEmpty());
    int summaries = 0;
    for (const AssetItem &item : stat.itemList)
        summaries += item.showCreditInfo;
    // The credit summary may appear on one header alone, whatever the number of headers.
    EXPECT_EQ(summaries, 1);
}

TEST_F(AssetStatTest, CreditSummaryGoesToTheHeaderAboveACardWithoutACardTypeHeader)
{
    AssetStat stat;
    stat.setAssetList({ account(1, 1, 10), inGroup(card(2, -5), "g1") }, 0, true, true,
        { .customGroups = { group("g1", "A") } });
    // The only card sits in g1, so no type 2 header exists and the summary falls to the group
    // header instead.
    ASSERT_TRUE(stat.itemList[0].isGroupHeader());
    EXPECT_TRUE(stat.itemList[0].showCreditInfo);

    AssetStat flat;
    // With grouping and sorting by type both off there are no headers at all, so nothing can carry
    // the summary and nothing can fold a row away.
    flat.setAssetList(
        { card(1, -5), debtLoan(2, Asset::stypeLoan, 5) }, 0, true, false, { .sortByType = false });
    for (const AssetItem &item : flat.itemList) {
        EXPECT_TRUE(item.isAsset());
        EXPECT_TRUE(item.visible);
        EXPECT_FALSE(item.showCreditInfo);
    }
}

TEST_F(AssetStatTest, FoldingIsSavedAndSurvivesARebuild)
{
    const std::vector<Asset> accounts { card(1, -5), card(2, -6), account(3, 1, 1), debtLoan(4, 51, -3),
        inGroup(account(5, 1, 1), "g1") };
    const AssetStat::Options options { .customGroups = { group("g1", "A") } };
    AssetStat stat;
    stat.setAssetList(accounts, 0, true, true, options);
    // Captures stat by reference and searches the current itemList, so it can be used again after
    // the rebuild, when row numbers may have moved. It returns -1 when no row matches. The
    // predicates test isTypeHeader before they dereference type, which the other rows need not
    // have.
    auto rowOf = [&](auto pred) {
        for (size_t i = 0; i < stat.itemList.size(); ++i)
            if (pred(stat.itemList[i]))
                return static_cast<int>(i);
        return -1;
    };
    const int creditRow = rowOf([](const AssetItem &i) { return i.isTypeHeader() && *i.type == 2; });
    stat.toggleGroupVisible(creditRow);
    // Reading with a default of true shows that the value was really written: a missing key would
    // read as visible.
    EXPECT_FALSE(KV::getUserBool(AssetStat::typeVisibleKey(2), true));
    // The two cards follow their header directly. Row +3 is the cash header and +4 its account.
    EXPECT_FALSE(stat.itemList[creditRow + 1].visible);
    EXPECT_FALSE(stat.itemList[creditRow + 2].visible);
    EXPECT_TRUE(stat.itemList[creditRow + 4].visible) << "the cash row after the next header keeps its state";

    const int debtRow = rowOf([](const AssetItem &i) { return i.isTypeHeader() && *i.type == 5; });
    stat.toggleGroupVisible(debtRow);
    const int groupRow = rowOf([](const AssetItem &i) { return i.isGroupHeader(); });
    stat.toggleGroupVisible(groupRow);
    EXPECT_TRUE(stat.groupCollapsed.value(QStringLiteral("g1")));
    EXPECT_FALSE(KV::getUserBool(AssetStat::groupVisibleKey(QStringLiteral("g1")), true));

    // The same object is rebuilt from the same input, so what stays folded comes from saved state
    // and not from the accounts.
    stat.setAssetList(accounts, 0, true, true, options);
    const int rebuiltCredit = rowOf([](const AssetItem &i) { return i.isTypeHeader() && *i.type == 2; });
    EXPECT_FALSE(stat.itemList[rebuiltCredit].visible);
    EXPECT_TRUE(
        stat.itemList[rowOf([](const AssetItem &i) { return i.isTypeHeader() && *i.type == 5; })].visible)
        << "the debt and loan header unfolds on every rebuild";
    EXPECT_FALSE(stat.itemList[rowOf([](const AssetItem &i) { return i.isGroupHeader(); })].visible);

    // An account row does nothing.
    stat.toggleGroupVisible(rebuiltCredit + 1);
    EXPECT_FALSE(stat.itemList[rebuiltCredit + 1].visible);
}

TEST_F(AssetStatTest, SharedLimitsAreTotalledInTheOwningCardsCurrency)
{
    Asset owner = card(1, -100);
    Asset sharer = card(2, -10, 0, "USD");
    // A card joins another card's limit by naming its id; the 99 used below belongs to no card in
    // the list.
    sharer.creditInfo->shareid = 1;
    Asset orphan = card(3, -4);
    orphan.creditInfo->shareid = 99;
    Asset orphan2 = card(4, -6);
    orphan2.creditInfo->shareid = 99;
    owner.creditInfo->limit = 1000;
    std::vector<std::shared_ptr<Asset>> list;
    // The cards are copied here, so the ids and the limit must be set before this loop. The
    // results are written into these shared objects, which is why they are read through list and
    // not through stat.
    for (const Asset &a : { owner, sharer, orphan, orphan2 })
        list.push_back(std::make_shared<Asset>(a));
    AssetStat stat;
    stat.setAssetList(list, 0, true, true, { .priceMap = rates() });

    // -100 plus -10 USD at 7 makes -170, in the owner's CNY. Both cards carry the same sum.
    EXPECT_DOUBLE_EQ(*list[0]->creditInfo->shareMoney, -170);
    EXPECT_DOUBLE_EQ(*list[1]->creditInfo->shareMoney, -170);
    EXPECT_EQ(list[1]->creditInfo->shareAsset, list[0]);
    // The sharer has no limit of its own and draws on the owner's: 1000 - 170.
    EXPECT_DOUBLE_EQ(list[1]->getAvailable(), 830);
    EXPECT_FALSE(list[2]->creditInfo->shareAsset);
    // Cards that name the same absent owner are still summed with each other, -4 + -6, but get no
    // owner to point to.
    EXPECT_DOUBLE_EQ(*list[2]->creditInfo->shareMoney, -10);

    // Without the owner's price the sharer's amount stays as it is.
    AssetStat unpriced;
    unpriced.setAssetList(list, 0, true, true, { .priceMap = priceMap({ { "CNY", currency("CNY", 1) } }) });
    // Only CNY has a price here, so the -10 USD enters unconverted: -100 - 10. The result replaces
    // the -170 left on the same objects by the first run.
    EXPECT_DOUBLE_EQ(*list[0]->creditInfo->shareMoney, -110);
}

TEST_F(AssetStatTest, EmptyListKeepsTheRatesAndReadsZero)
{
    AssetStat stat;
    EXPECT_DOUBLE_EQ(stat.getTotalMoney(), 0);
    stat.setAssetList(std::vector<Asset> { account(1, 1, 5) }, 0, true, true, { .priceMap = rates() });
    const auto held = stat.priceMap;
    // The vector type is spelled out because setAssetList also accepts a list of shared pointers,
    // and bare braces would not say which is meant.
    stat.setAssetList(std::vector<Asset> {}, 0, true, true, {});
    EXPECT_TRUE(stat.itemList.empty());
    EXPECT_TRUE(stat.assetList.empty());
    EXPECT_EQ(stat.priceMap, held);
    EXPECT_DOUBLE_EQ(stat.getLeft(), 0);
}

TEST_F(AssetStatTest, ConversionNeedsAPriceForEveryCurrency)
{
    const std::vector<Asset> accounts { account(1, 1, 100, "USD"), account(2, 1, 50) };
    // A currency missing from the map differs from one present without a usable price. The first
    // is treated as not asked for and raises no flag; the second, whether it has no record or a
    // price of 0, sets needConvertCurrency. In both the 100 USD add 0, leaving 50.
    struct Case {
        const char *name;
        PriceRows map;
        bool need, multiple;
        double total;
    } cases[] = {
        { "a currency not asked for converts to 0", { { "CNY", currency("CNY", 1) } }, false, false, 50 },
        { "priced", { { "CNY", currency("CNY", 1) }, { "USD", currency("USD", 7) } }, false, true, 750 },
        { "no record", { { "CNY", currency("CNY", 1) }, { "USD", std::nullopt } }, true, true, 50 },
        { "no price", { { "CNY", currency("CNY", 1) }, { "USD", currency("USD", 0) } }, true, true, 50 },
        { "base priced against another anchor",
            { { "CNY", currency("CNY", 0.5) }, { "USD", currency("USD", 3.5) } }, false, true, 750 },
    };
    for (const Case &c : cases) {
        AssetStat stat;
        stat.setAssetList(accounts, 0, true, true, { .priceMap = priceMap(c.map) });
        EXPECT_EQ(stat.needConvertCurrency(), c.need) << c.name;
        EXPECT_EQ(stat.hasMultipleCurrency(), c.multiple) << c.name;
        EXPECT_DOUBLE_EQ(stat.getTotalMoney(), c.total) << c.name;
    }
    AssetStat none;
    none.setAssetList(accounts, 0, true, true, {});
    EXPECT_FALSE(none.needConvertCurrency());
    EXPECT_FALSE(none.hasMultipleCurrency());
    // With no map at all even the CNY account adds nothing, since the base currency has no price
    // either.
    EXPECT_DOUBLE_EQ(none.getTotalMoney(), 0);
}

} // namespace
