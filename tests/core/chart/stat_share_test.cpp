/*
 * Checks the ranked share lists shown next to the charts: percent text, bar fill, palette colours,
 * the choice between expense and income, and the cards for categories and members. Small builders
 * create statistics with known amounts, and the totals are passed separately, so a ratio is
 * measured against the given total and not against the sum of the cards. Kind 0 is expense and
 * kind 1 is income throughout.
 */
#include "core/chart/stat_share.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
// Books the amount on the side that the type names: 0 as spending, any other type as income.
// Without an icon the card should fall back to the default one.
CategoryStat stat(std::optional<QString> name, int type, double amount, std::optional<QString> icon = {})
{
    Category c(type);
    c.name = std::move(name);
    c.icon = std::move(icon);
    CategoryStat s(c);
    if (type == 0)
        s.statSet.addPureSpend(amount);
    else
        s.statSet.addPureIncome(amount);
    return s;
}

StatSet totals(double spend, double income)
{
    StatSet s;
    s.addPureSpend(spend);
    s.addPureIncome(income);
    return s;
}

QStringList names(const CategoryShareList &list)
{
    QStringList out;
    for (const auto &c : list.cards)
        out << c.name;
    return out;
}
} // namespace

// Ratios are held between 0 and 1 for both text and bar, so 1.5 reads "100.00%" and fills all 200.
// NaN and infinity read "0%", without the decimals a real zero has.
TEST(StatShare, PercentTextAndBarFill)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double ratio;
        const char *text;
        double fill; // of a bar 200 wide
    } cases[] = { { 0.1234, "12.34%", 24.68 }, { 1.5, "100.00%", 200 }, { -0.2, "0.00%", 0 },
        { 0, "0.00%", 0 }, { nan, "0%", 0 }, { inf, "0%", 0 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatSharePercent(c.ratio), QString::fromLatin1(c.text));
        EXPECT_NEAR(shareFillWidth(c.ratio, 200), c.fill, 1e-9);
    }
    // A total of 0 gives the ratio 0 instead of a division by zero.
    EXPECT_EQ(shareRatio(5, 0), 0);
    EXPECT_EQ(shareRatio(5, 20), 0.25);
}

TEST(StatShare, PalettesWrapAroundTheirLength)
{
    EXPECT_EQ(expenseChartPalette().size(), 11u);
    EXPECT_EQ(incomeChartPalette().size(), 13u);
    // The expense palette has 11 entries, so index 11 is the first colour again; income wraps at
    // 13.
    EXPECT_EQ(chartPaletteColor(0, 11), chartPaletteColor(0, 0));
    EXPECT_EQ(chartPaletteColor(1, 13), chartPaletteColor(1, 0));
    EXPECT_EQ(chartPaletteColor(0, 0).rgba(), 0xFFFD663Fu);
    EXPECT_EQ(chartPaletteColor(1, 0).rgba(), 0xFF00C853u);
    // Colours can repeat inside a palette, so a colour does not identify a card.
    EXPECT_EQ(chartPaletteColor(1, 2), chartPaletteColor(1, 6));
}

// The requested kind is kept when it has data or when neither has; otherwise the kind with data is
// shown. A single category's type overrides all of this, as in the last case.
TEST(StatShare, ShownKind)
{
    struct Case {
        int showType;
        bool expense, income;
        std::optional<int> single;
        int expected;
    } cases[] = { { 1, true, false, {}, 0 }, { 0, false, true, {}, 1 }, { 1, true, true, {}, 1 },
        { 0, true, true, {}, 0 }, { 1, false, false, {}, 1 }, { 0, true, true, 1, 1 } };
    for (const auto &c : cases)
        EXPECT_EQ(resolveShareShowType(c.showType, c.expense, c.income, c.single), c.expected);
}

TEST(StatShare, CategoryListOfOneKindShowsThatKindWithoutSwitch)
{
    CategoryStatsByType stats;
    OrderedMap<qint64, CategoryStat> expense;
    expense.insert(1, stat(QStringLiteral("Food"), 0, 30));
    expense.insert(2, stat(QStringLiteral("Rent"), 0, 70, QStringLiteral("http://x/rent.png")));
    // A default entry has neither name nor amount; it still gets a card, last and with an empty
    // name.
    expense.insert(3, CategoryStat());
    stats.insert(0, expense);
    const auto list = buildCategoryShareList(stats, totals(100, 0), 1, std::nullopt);
    // Income was asked for, but only expense has entries.
    EXPECT_EQ(list.kind, 0);
    EXPECT_FALSE(list.showSwitch);
    // Largest amount first, not insertion order. Colours follow this rank, so Rent gets the first
    // one although it was added second.
    EXPECT_EQ(names(list), (QStringList { "Rent", "Food", "" }));
    EXPECT_DOUBLE_EQ(list.cards[0].ratio, 0.7);
    EXPECT_EQ(list.cards[0].color, chartPaletteColor(0, 0));
    EXPECT_EQ(list.cards[0].iconUrl, QStringLiteral("http://x/rent.png"));
    EXPECT_EQ(list.cards[1].iconUrl, otherCategoryIconUrl());
    EXPECT_TRUE(otherCategoryIconUrl().endsWith(QStringLiteral("/cateic_other.png")));
    EXPECT_EQ(list.cards[0].amountText, QStringLiteral("¥70.00"));
}

TEST(StatShare, CategoryListOfBothKindsFollowsShowTypeAndItsTotal)
{
    CategoryStatsByType stats;
    OrderedMap<qint64, CategoryStat> expense, income;
    expense.insert(1, stat(QStringLiteral("Food"), 0, 30));
    income.insert(5, stat(QStringLiteral("Salary"), 1, 50));
    income.insert(6, stat(QStringLiteral("Bonus"), 1, 150));
    stats.insert(0, expense);
    stats.insert(1, income);
    const auto asIncome = buildCategoryShareList(stats, totals(30, 200), 1, std::nullopt);
    EXPECT_EQ(asIncome.kind, 1);
    EXPECT_TRUE(asIncome.showSwitch);
    EXPECT_EQ(names(asIncome), (QStringList { "Bonus", "Salary" }));
    // 150 of the income total of 200. The expense total of 30 plays no part.
    EXPECT_DOUBLE_EQ(asIncome.cards[0].ratio, 0.75);
    EXPECT_EQ(asIncome.cards[1].color, chartPaletteColor(1, 1));
    const auto asExpense = buildCategoryShareList(stats, totals(30, 200), 0, std::nullopt);
    EXPECT_EQ(names(asExpense), (QStringList { "Food" }));
    // The only expense card covers its whole total, 30 of 30.
    EXPECT_DOUBLE_EQ(asExpense.cards[0].ratio, 1);
    // A total of 0 gives every card the ratio 0.
    EXPECT_EQ(buildCategoryShareList(stats, StatSet(), 0, std::nullopt).cards[0].ratio, 0);
    // A single-category page shows its category's type.
    Category single(1);
    // The category's type 1 wins over the requested 0, and the list still holds both income
    // categories.
    const auto page = buildCategoryShareList(stats, totals(30, 200), 0, single);
    EXPECT_EQ(page.kind, 1);
    EXPECT_EQ(names(page), (QStringList { "Bonus", "Salary" }));
    EXPECT_TRUE(buildCategoryShareList({}, StatSet(), 0, std::nullopt).cards.empty());
}

TEST(StatShare, MemberCardsKeepTheirOrderAndTakeTheKindsPalette)
{
    TimeRangeStatistics statistics;
    statistics.statSet = totals(100, 40);
    // The first member spends less than the second, so a list sorted by amount would turn them
    // round.
    MemberStat a, b;
    a.userid = QStringLiteral("u1");
    a.userName = QStringLiteral("Ann");
    a.statSet = totals(20, 40);
    b.userid = QStringLiteral("u2");
    b.statSet = totals(80, 0);
    statistics.memberStats = std::vector<MemberStat> { a, b };
    const auto spend = buildMemberShareCards(statistics, 0);
    ASSERT_EQ(spend.size(), 2u);
    EXPECT_EQ(spend[0].name, QStringLiteral("Ann"));
    // A member without a name gets an empty one, not the user id.
    EXPECT_EQ(spend[1].name, QString());
    // 80 of the 100 spent by all.
    EXPECT_DOUBLE_EQ(spend[1].ratio, 0.8);
    const auto income = buildMemberShareCards(statistics, 1);
    // Ann earned the whole 40, so the other member's card stays with the ratio 0.
    EXPECT_DOUBLE_EQ(income[0].ratio, 1);
    EXPECT_EQ(income[1].ratio, 0);
    EXPECT_EQ(income[0].color, chartPaletteColor(1, 0));
    EXPECT_NE(income[0].color, spend[0].color);
    // Statistics without member data give no cards.
    EXPECT_TRUE(buildMemberShareCards(TimeRangeStatistics(), 0).empty());
}
