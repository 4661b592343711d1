/*
 * Exercises the functions that turn accounts, books, asset types and banks into the rows a chooser
 * shows. Small factories build accounts and groups, chooseAssetFilterList makes a flat list of
 * them, and chooseAssetGridItems folds that flat list into group sections. A helper reduces a list
 * to plain numbers so that a whole result can be compared at once. The book selection, title,
 * asset type and bank tests build their own input and share nothing with the account tests.
 */
#include "core/chooser/asset_type_list_loader.h"
#include "core/chooser/bank_list_loader.h"
#include "core/chooser/book_selection.h"
#include "core/chooser/choose_asset_list.h"

#include <gtest/gtest.h>

namespace {

// createtime grows with the id, so accounts left at the default sort of 0 still differ in age:
// account 2 gets 1700000002 and account 1 gets 1700000001.
Asset account(qint64 id, int type, std::optional<QString> group = std::nullopt, int status = 0, int sort = 0)
{
    Asset a(QStringLiteral("u1"));
    a.assetId = id;
    a.name = QStringLiteral("a%1").arg(id);
    a.type = type;
    a.groupId = group;
    a.status = status;
    a.sort = sort;
    a.createtime = 1700000000 + id;
    return a;
}

AssetGroup group(const char *id, int sort)
{
    AssetGroup g;
    g.id = QString::fromLatin1(id);
    g.name = g.id;
    g.sort = sort;
    g.userid = QStringLiteral("u1");
    return g;
}

// Ids of the account entries; -1 for "No Account", -2 for the placeholder.
QList<qint64> ids(const QList<ChooseAssetItem> &items)
{
    QList<qint64> out;
    for (const ChooseAssetItem &i : items)
        out << (i.isNone ? -1 : i.isPlaceholder ? -2 : i.asset ? i.asset->assetId : -3);
    return out;
}

const std::vector<AssetGroup> kGroups { group("g1", 1), group("g2", 2) };

// Ungrouped 1 (money) and 2 (credit card), 3 in g2, 4 in g1, 5 naming a
// group that is gone, 6 hidden, 7 finished, 8 a debt.
std::vector<Asset> mixed()
{
    // The member of g2 stands before the member of g1 on purpose of the order checks: a result
    // that merely kept the input order would give 3 before 4.
    return { account(1, Asset::typeCommon), account(2, Asset::typeCredit),
        account(3, Asset::typeCommon, "g2"), account(4, Asset::typeCommon, "g1"),
        account(5, Asset::typeInvest, "gone"),
        account(6, Asset::typeCommon, std::nullopt, Asset::statusHidden),
        account(7, Asset::typeCommon, std::nullopt, Asset::statusFinished), account(8, Asset::typeDebtLoan) };
}

TEST(ChooseAssetFilterList, OrdersGroupsFirstAndKeepsAccountsOfUnknownGroups)
{
    struct Case {
        const char *name;
        ChooseAssetFilter filter;
        QList<qint64> expected;
    };
    ChooseAssetFilter excluding;
    excluding.excludeIds = { 2, 4 };
    ChooseAssetFilter cards;
    cards.assetType = Asset::typeCredit;
    ChooseAssetFilter every;
    // -1 lifts the status condition, which lets the hidden 6 and the finished 7 through. The
    // default filter drops both.
    every.assetStatus = -1;
    ChooseAssetFilter withNone;
    withNone.canChooseNull = true;
    // Expected ids in list order. Account 4 leads because g1 has sort 1 and g2 has sort 2. Account
    // 8 is absent even when every status is allowed, and its own status is 0, so it is not the
    // status that keeps the debt out.
    const Case cases[] = {
        { "shown accounts", {}, { 4, 3, 2, 1, 5 } },
        { "excluded ids", excluding, { 3, 1, 5 } },
        { "one type", cards, { 2 } },
        { "every status", every, { 4, 3, 2, 1, 5, 6, 7 } },
        { "no account first", withNone, { -1, 4, 3, 2, 1, 5 } },
    };
    for (const Case &c : cases) {
        const QList<qint64> got = ids(chooseAssetFilterList(mixed(), kGroups, c.filter));
        // The unknown-group account is listed with the ungrouped ones.
        EXPECT_TRUE(got.contains(5) || !c.expected.contains(5)) << c.name;
        // The order is compared for the first three places, and the sets below cover the remaining
        // entries in whatever order they come. For "one type" the slice is simply { 2 }.
        EXPECT_EQ(got.mid(0, 3), c.expected.mid(0, 3)) << c.name;
        EXPECT_EQ(QSet<qint64>(got.begin(), got.end()), QSet<qint64>(c.expected.begin(), c.expected.end()))
            << c.name;
    }
}

TEST(ChooseAssetFilterList, EmptyAndFilteredOutLists)
{
    ChooseAssetFilter withNone;
    withNone.canChooseNull = true;
    // No account at all: the placeholder only, never "No Account".
    EXPECT_EQ(ids(chooseAssetFilterList({}, kGroups, withNone)), QList<qint64> { -2 });
    // Here an account exists and the filter removes it, which is a different case from the empty
    // input above: "No Account" is offered and the placeholder is not.
    withNone.excludeIds = { 1 };
    EXPECT_EQ(ids(chooseAssetFilterList({ account(1, 1) }, kGroups, withNone)), QList<qint64> { -1 });
    ChooseAssetFilter plain;
    plain.excludeIds = { 1 };
    // Without canChooseNull nothing takes the place of the filtered account, so callers can get a
    // list with no entries.
    EXPECT_TRUE(chooseAssetFilterList({ account(1, 1) }, kGroups, plain).isEmpty());
}

TEST(ChooseAssetGridItems, GroupSectionsThenUngroupedAndNoEmptySection)
{
    ChooseAssetFilter withNone;
    withNone.canChooseNull = true;
    const QList<ChooseAssetItem> items = chooseAssetFilterList(mixed(), kGroups, withNone);
    std::vector<AssetGroup> groups = kGroups;
    groups.push_back(group("empty", 3));
    const QList<ChooseAssetItem> grid = chooseAssetGridItems(items, groups);
    // "No Account", the sections of g1 and g2, and the tiles 2, 1 and 5 make six; the group
    // "empty" has no account and adds no section. The size is asserted because the indexes below
    // depend on it.
    ASSERT_EQ(grid.size(), 6);
    EXPECT_TRUE(grid[0].isNone);
    ASSERT_TRUE(grid[1].grid && grid[1].grid->assets);
    EXPECT_EQ(grid[1].grid->assets->first().assetId, 4);
    EXPECT_EQ(grid[2].grid->assets->first().assetId, 3);
    QList<qint64> rest;
    for (int i = 3; i < grid.size(); ++i)
        rest << grid[i].asset->assetId;
    // The account of a vanished group is an ungrouped tile, not lost.
    EXPECT_EQ(QSet<qint64>(rest.begin(), rest.end()), (QSet<qint64> { 1, 2, 5 }));
}

TEST(BookSelection, StartsFromTheGivenIdsOrTheCurrentBookAndFollowsTaps)
{
    EXPECT_EQ(BookSelection(true, QSet<qint64> { 3 }, 5).ids(), QSet<qint64> { 3 });
    // An empty set counts as no preselection, so the current book, -1, is taken instead. A current
    // value of -2 selects nothing, as the next line shows.
    EXPECT_EQ(BookSelection(true, QSet<qint64> {}, -1).ids(), QSet<qint64> { -1 });
    EXPECT_TRUE(BookSelection(true, std::nullopt, -2).ids().isEmpty());

    BookSelection single(true, std::nullopt, 1);
    // With the first argument true a tap replaces the selection, and a second tap on the same book
    // clears it.
    single.tap(2);
    EXPECT_EQ(single.ids(), QSet<qint64> { 2 });
    single.tap(2);
    EXPECT_TRUE(single.ids().isEmpty());

    BookSelection multi(false, std::nullopt, -2);
    for (qint64 id : { 1, 2, 3 })
        multi.tap(id);
    EXPECT_EQ(multi.ids(), (QSet<qint64> { 1, 2, 3 }));
    // selectAll works as a toggle. All three ids are already selected, so it clears them and
    // returns false; from the empty selection below it selects the given ids and returns true.
    EXPECT_FALSE(multi.selectAll({ 1, 2, 3 }));
    EXPECT_TRUE(multi.ids().isEmpty());
    EXPECT_TRUE(multi.selectAll({ 1, 2 }));
    EXPECT_EQ(multi.ids(), (QSet<qint64> { 1, 2 }));
    BookSelection none(false, std::nullopt, -2);
    // With nothing to select the answer is false, the same as after clearing.
    EXPECT_FALSE(none.selectAll({}));
}

TEST(ChooserTitle, ShowsTheCountFromFiveEntries)
{
    EXPECT_EQ(chooserTitleWithCount(QStringLiteral("Books"), 4), QStringLiteral("Books"));
    EXPECT_EQ(chooserTitleWithCount(QStringLiteral("Books"), 5), QStringLiteral("Books (5)"));
}

TEST(AssetTypeFilterData, LeadingEntryThenGroupsAndTypesBeforeATitleDropped)
{
    auto type = [](int t) {
        AssetTypeWrapper w;
        w.name = QStringLiteral("t%1").arg(t);
        w.type = AssetType();
        w.type->type = t;
        return w;
    };
    // Leaves w.type unset, and that is what separates a title from a selectable type.
    auto title = [](const char *n) {
        AssetTypeWrapper w;
        w.name = QString::fromLatin1(n);
        return w;
    };
    // Type 9 precedes the first title and is dropped. Types 1 and 2 go under "A" and type 3 under
    // "B", which with the leading empty entry gives three items.
    const AssetTypeSheetItems items
        = AssetTypeListLoader::filterData({ type(9), title("A"), type(1), type(2), title("B"), type(3) });
    ASSERT_EQ(items.size(), 3);
    EXPECT_FALSE(items[0].has_value());
    EXPECT_EQ(items[1]->title, QStringLiteral("A"));
    EXPECT_EQ(items[1]->types->size(), 2);
    EXPECT_EQ(items[2]->types->size(), 1);
    // The leading entry is present even when there is no input.
    EXPECT_EQ(AssetTypeListLoader::filterData({}).size(), 1);
}

TEST(BankConvertList, FiltersByBankTypeOnlyWhenAsked)
{
    Bank coin;
    coin.name = QStringLiteral("c");
    coin.type = QStringLiteral("coin");
    Bank bank;
    bank.name = QStringLiteral("b");
    // With false the wanted type is ignored and both entries stay. With true the entry's type has
    // to match the second argument, and bank, whose type is never set, matches the empty one.
    EXPECT_EQ(BankListLoader::convertList({ coin, bank }, QString(), false).size(), 2);
    const QList<Bank> banks = BankListLoader::convertList({ coin, bank }, QString(), true);
    ASSERT_EQ(banks.size(), 1);
    EXPECT_EQ(banks[0].name, QStringLiteral("b"));
    EXPECT_EQ(BankListLoader::convertList({ coin, bank }, QStringLiteral("coin"), true)[0].name,
        QStringLiteral("c"));
}

} // namespace
