/*
 * Pins the functions that decide what the mobile home page shows, mostly with tables of inputs and
 * expected results, so a new case is usually a new row. Two switches, minimal and asset, run
 * through the first tests: they choose the page list, and the tab index, bar items, app bar
 * actions and floating button have to agree with that list. The head items, the shown-period check
 * and the gradient are tested apart from the switches. The last test covers HomeListAnchor, a
 * shared instance that keeps a place in the list, and so it resets that instance at both ends.
 */
#include "common/time/local_date.h"
#include "core/home_page/home_list_anchor.h"
#include "core/home_page/home_mobile_rules.h"

#include <gtest/gtest.h>

using HomeMobileRules::AppBarActions;
using HomeMobileRules::appBarActions;
using HomeMobileRules::bottomControlsHidden;
using HomeMobileRules::floatingAddButtonExists;
using HomeMobileRules::gradientProgress;
using HomeMobileRules::hasTabBar;
using HomeMobileRules::headItems;
using HomeMobileRules::inShownPeriod;
using HomeMobileRules::kBaoXiao;
using HomeMobileRules::kBudget;
using HomeMobileRules::kEmptyHint;
using HomeMobileRules::kLoginTips;
using HomeMobileRules::kPeriodHeader;
using HomeMobileRules::kSyncEntry;
using HomeMobileRules::kWeekly;
using HomeMobileRules::TabBarItem;
using HomeMobileRules::tabBarItems;
using HomeMobileRules::tabBarSpansWidth;
using HomeMobileRules::tabIndexTarget;
using HomeMobileRules::TabPage;
using HomeMobileRules::tabPages;
using HomeMobileRules::tabSemantics;

namespace {

TEST(HomeMobileRulesTest, PagesFollowTheTwoSwitches)
{
    using P = TabPage;
    // The array is four long in all modes, with None filling the slots past the last page. In
    // minimal mode a switched-off asset page leaves Empty at index 2, while in full mode Mine
    // moves down from 3 to 2, so one index can mean different pages.
    struct Case {
        bool minimal, asset;
        std::array<P, 4> pages;
    };
    const Case cases[] = {
        { true, true, { P::Bill, P::Empty, P::Asset, P::None } },
        { true, false, { P::Bill, P::Empty, P::Empty, P::None } },
        { false, true, { P::Bill, P::Statistics, P::Asset, P::Mine } },
        { false, false, { P::Bill, P::Statistics, P::Mine, P::None } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(tabPages(c.minimal, c.asset), c.pages) << c.minimal << c.asset;
}

TEST(HomeMobileRulesTest, TheTabMovesWhereThePageListChanged)
{
    // A target of nullopt means the tab stays where it is. The limits are those of the full mode's
    // page lists, four pages with asset on and three with it off: index 3 with asset off gives 2,
    // index 4 with asset on gives 3.
    struct Case {
        std::optional<bool> last;
        bool asset;
        int index;
        std::optional<int> target;
    };
    const Case cases[] = {
        // First build: only the count rule.
        { std::nullopt, true, 2, std::nullopt },
        { std::nullopt, false, 3, 2 },
        // Asset switch off from the asset or mine tab: the bill tab; from 1 it stays.
        { true, false, 2, 0 },
        { true, false, 3, 0 },
        { true, false, 1, std::nullopt },
        // On while the mine tab (2) shows: the mine tab's new place.
        { false, true, 2, 3 },
        { false, true, 1, std::nullopt },
        // No change of the switch, an index past the end: the last page.
        { false, false, 5, 2 },
        { true, true, 4, 3 },
        { true, true, 3, std::nullopt },
    };
    for (const Case &c : cases) {
        // The call writes through its first argument, so it gets a copy and c.last keeps the old
        // value for the failure message.
        std::optional<bool> last = c.last;
        EXPECT_EQ(tabIndexTarget(last, c.asset, c.index), c.target)
            << "last " << (c.last ? int(*c.last) : -1) << " asset " << c.asset << " index " << c.index;
        // The present switch is remembered even when no move is asked for; otherwise the next call
        // would take the same change for a new one.
        EXPECT_EQ(last, c.asset);
    }
}

TEST(HomeMobileRulesTest, TabBarItemsAndTheirIdentifiers)
{
    // Flattens the items to identifier@index in bar order, so that one comparison checks names,
    // order and targets together.
    const auto ids = [](bool minimal, bool asset) {
        QStringList out;
        for (const TabBarItem &i : tabBarItems(minimal, asset))
            out << i.identifier + QLatin1Char('@') + QString::number(i.index);
        return out.join(QLatin1Char(' '));
    };
    // The number is a page index, not a place in the bar: the add item belongs to no page and has
    // -1, and asset keeps 2 because page 1 is Empty in this mode.
    EXPECT_EQ(ids(true, true), QStringLiteral("home_tab_bill@0 home_tab_add_bill@-1 home_tab_asset@2"));
    EXPECT_EQ(ids(false, false), QStringLiteral("home_tab_bill@0 home_tab_add_bill@-1 home_tab_stat@1"));
    EXPECT_EQ(ids(false, true),
        QStringLiteral(
            "home_tab_bill@0 home_tab_stat@1 home_tab_add_bill@-1 home_tab_asset@2 home_tab_mine@3"));

    struct Case {
        int index;
        bool asset;
        const char *id;
    };
    // Index 2 is asset or mine depending on the switch. An index past the last page is named by
    // its number: with asset off there is no page 3, hence home_tab_3.
    const Case cases[] = {
        { 0, false, "home_tab_bill" },
        { 1, true, "home_tab_stat" },
        { 2, true, "home_tab_asset" },
        { 2, false, "home_tab_mine" },
        { 3, true, "home_tab_mine" },
        { 3, false, "home_tab_3" },
        { 7, true, "home_tab_7" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(tabSemantics(c.index, c.asset), QString::fromLatin1(c.id)) << c.index << c.asset;

    // at(4) is the fifth place in the bar, whose page index is 3, because the add item takes up a
    // place without having a page.
    const QList<TabBarItem> five = tabBarItems(false, true);
    EXPECT_EQ(five.at(4).icon, QStringLiteral("assets/tab/mine.svg"));
    EXPECT_EQ(five.at(4).selectedIcon, QStringLiteral("assets/tab/mine_fill.svg"));
    EXPECT_TRUE(tabBarSpansWidth(false, true));
    EXPECT_FALSE(tabBarSpansWidth(true, true));
}

TEST(HomeMobileRulesTest, BottomControlsAndTheFloatingButton)
{
    // Minimal mode without asset has no page but the bill page, so a tab bar has nothing to switch
    // between. The floating add button checked below exists in that same mode, where no bar offers
    // the add item.
    EXPECT_FALSE(hasTabBar(true, false));
    EXPECT_TRUE(hasTabBar(true, true));
    EXPECT_TRUE(hasTabBar(false, false));
    // Sheets hide them on any tab; a selection only on the bill tab.
    EXPECT_TRUE(bottomControlsHidden(true, 2, false));
    EXPECT_TRUE(bottomControlsHidden(false, 0, true));
    EXPECT_FALSE(bottomControlsHidden(false, 1, true));
    EXPECT_TRUE(floatingAddButtonExists(true, false, false, 0));
    EXPECT_FALSE(floatingAddButtonExists(true, false, true, 0));
    EXPECT_FALSE(floatingAddButtonExists(true, true, false, 0));
    EXPECT_FALSE(floatingAddButtonExists(false, false, false, 0));
}

TEST(HomeMobileRulesTest, AppBarOffersWhatTheTabBarLacks)
{
    // The first flag is set where the bar has no statistics item, the second where it has no mine
    // item. Full mode without asset has a mine page at index 2 that its bar does not list, so the
    // second flag stays set there.
    EXPECT_EQ(appBarActions(true, true), (AppBarActions { true, true }));
    EXPECT_EQ(appBarActions(true, false), (AppBarActions { true, true }));
    EXPECT_EQ(appBarActions(false, false), (AppBarActions { false, true }));
    EXPECT_EQ(appBarActions(false, true), (AppBarActions { false, false }));
}

TEST(HomeMobileRulesTest, HeadItemsBySignInRowsAndReimbursements)
{
    struct Case {
        bool signedIn;
        qsizetype rows;
        double baoxiao;
        QList<int> items;
    };
    // Without rows the empty hint takes the place of the weekly entry, and a signed-out user gets
    // no login tips; the sync entry of a signed-in user does not depend on rows. Any of the
    // positive amounts here, even 0.01, adds kBaoXiao at the end.
    const Case cases[] = {
        { false, 3, 0, { kPeriodHeader, kLoginTips, kBudget, kWeekly } },
        { false, 3, 12.5, { kPeriodHeader, kLoginTips, kBudget, kWeekly, kBaoXiao } },
        { false, 0, 0, { kPeriodHeader, kBudget, kEmptyHint } },
        { true, 3, 0.01, { kPeriodHeader, kSyncEntry, kBudget, kWeekly, kBaoXiao } },
        { true, 0, 0, { kPeriodHeader, kSyncEntry, kBudget, kEmptyHint } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(headItems(c.signedIn, c.rows, c.baoxiao), c.items) << c.signedIn << " " << c.rows;
}

TEST(HomeMobileRulesTest, ABillBelongsToTheShownBookAndPeriodBothEndsIncluded)
{
    Book book(7, QStringLiteral("u"));
    const DateFilter march = DateFilter::create(2024, 3);
    const auto bill = [](qint64 bookId, qint64 time) {
        Bill b;
        b.bookId = bookId;
        b.time = time;
        return b;
    };
    // Times are whole seconds, so the last second of March is nextMonth - 1, and 1 April 00:00
    // already belongs to the next period.
    const qint64 start = localSeconds(2024, 3, 1);
    const qint64 nextMonth = localSeconds(2024, 4, 1);
    EXPECT_TRUE(inShownPeriod(bill(7, start), march, book));
    EXPECT_TRUE(inShownPeriod(bill(7, nextMonth - 1), march, book));
    EXPECT_FALSE(inShownPeriod(bill(7, nextMonth), march, book));
    EXPECT_FALSE(inShownPeriod(bill(7, start - 1), march, book));
    EXPECT_FALSE(inShownPeriod(bill(8, start + 10), march, book));
    // A custom month start moves the bounds.
    book.config = BookConfig(QStringLiteral("m10"));
    // With m10 the March period runs from 10 March to the end of 9 April: 1 March 01:00 drops out,
    // and 9 April 23:00 comes in.
    EXPECT_FALSE(inShownPeriod(bill(7, start + 3600), march, book));
    EXPECT_TRUE(inShownPeriod(bill(7, localSeconds(2024, 4, 9, 23)), march, book));
}

TEST(HomeMobileRulesTest, GradientProgressMovesOnlyBeyondTheStep)
{
    struct Case {
        double current, offset, next;
    };
    // The target is offset / 72 held between 0 and 1, and it is taken over when it differs enough
    // from the current value. From 0.03 an offset of 1 asks for about 0.014, a change of about
    // 0.016, which is too small, so 0.03 stays.
    const Case cases[] = {
        { 0, 0, 0 }, { 0, 36, 0.5 }, { 0, 1, 0 }, // 1/72 is within the step
        { 0, 1.5, 1.5 / 72 }, // just past it
        { 0.5, 1000, 1 }, { 1, -20, 0 }, { 0.03, 1, 0.03 }, // back near the top: a faint fade stays
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(gradientProgress(c.current, c.offset), c.next) << c.current << " " << c.offset;
}

TEST(HomeListAnchorTest, APlaceBelongsToOneBookAndPeriod)
{
    // The instance outlives a test, so a place left by another one would break the first check
    // below.
    HomeListAnchor::resetForTest();
    auto &a = HomeListAnchor::instance();
    const DateFilter march = DateFilter::create(2024, 3);
    EXPECT_FALSE(a.placeFor(7, march));
    a.set(7, march, HomeListAnchor::billRowKey(42), 9);
    ASSERT_TRUE(a.placeFor(7, march));
    EXPECT_EQ(a.placeFor(7, march)->rowKey, QStringLiteral("b:42"));
    EXPECT_EQ(a.placeFor(7, march)->offset, 9);
    EXPECT_FALSE(a.placeFor(8, march));
    EXPECT_FALSE(a.placeFor(7, DateFilter::create(2024, 4)));
    // A filter for the whole year contains March but is another period, so the place is not handed
    // out for it.
    EXPECT_FALSE(a.placeFor(7, DateFilter::create(2024)));
    HomeListAnchor::resetForTest();
}

} // namespace
