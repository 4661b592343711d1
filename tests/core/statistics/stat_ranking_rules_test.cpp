/*
 * Checks the rules that turn sums into what the ranking list and the pie show: share texts, bar
 * lengths, colours, changes against an earlier period and short amounts. Most rules are called
 * with plain numbers; the pie rules get statistics built by the two helpers, which fill in sums
 * without any bills. The list and the pie have to agree on texts and colours, so several tests
 * compare one with the other. Zero totals and empty lists are tried as well, since a share divides
 * by the total.
 */
#include "core/statistics/stat_ranking_rules.h"

#include "core/chart/stat_share.h"
#include "core/session/session_context.h"
#include "stat_db_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class StatRankingRulesTest : public StatDbFixture { };

// Every statistic gets the same category id, so the tests that pass several also show that slices
// are made per entry and not merged by id.
CategoryStat categoryStat(const char *name, double spend, double income = 0)
{
    Category c;
    c.id = 1;
    c.name = QString::fromUtf8(name);
    CategoryStat s;
    s.category = c;
    s.statSet.addPureSpend(spend);
    s.statSet.addPureIncome(income);
    return s;
}

MemberStat memberStat(const char *id, double spend, double income = 0)
{
    MemberStat m;
    m.userid = QString::fromUtf8(id);
    m.userName = QString::fromUtf8(id);
    m.statSet.addPureSpend(spend);
    m.statSet.addPureIncome(income);
    return m;
}

TEST_F(StatRankingRulesTest, ShareTextAndBar)
{
    // The text changes at 2%: 1.99 of 100 reads as less than 2%, while 2 is written out. The bar
    // has a rule of its own: 0.003 is widened to 0.01, but 0.006 keeps its length, so 0.01 is not
    // a plain minimum. A total of 0 ends with the short text and the 0.01 bar.
    struct Case {
        double value, total;
        const char *text;
        double bar;
    } cases[] = {
        { 1.99, 100, " <2%", 0.0199 },
        { 2, 100, " 2.00%", 0.02 },
        { 25, 100, " 25.00%", 0.25 },
        { 12.5, 100, " 12.50%", 0.125 },
        { 18.5, 100, " 18.50%", 0.185 },
        { 100, 100, " 100.00%", 1.0 },
        { 1, 3, " 33.33%", 1.0 / 3 },
        { 0.3, 100, " <2%", 0.01 },
        { 0.6, 100, " <2%", 0.006 },
        { 5, 0, " <2%", 0.01 },
    };
    for (const Case &c : cases) {
        const double s = StatRankingRules::share(c.value, c.total);
        EXPECT_EQ(StatRankingRules::shareText(s), QString::fromUtf8(c.text)) << c.value << "/" << c.total;
        EXPECT_DOUBLE_EQ(StatRankingRules::barFraction(s), c.bar) << c.value << "/" << c.total;
    }
}

// The ranking list and the pie show a category's share side by side: the
// same share must read the same in both.
TEST_F(StatRankingRulesTest, TheListAndThePieWriteAShareOneWay)
{
    for (const auto &[value, total] : { std::pair { 18.5, 100.0 }, { 1.0, 3.0 }, { 2.0, 3.0 }, { 40.0, 40.0 },
             { 0.125, 1.0 }, { 7.0, 8.0 } }) {
        // The list's text starts with a space that the pie's does not have, so it is trimmed
        // first. The pairs all lie well above 2%, where the list writes the figure out.
        const QString list = StatRankingRules::shareText(StatRankingRules::share(value, total)).trimmed();
        EXPECT_EQ(list, StatPieRules::categoryShareText(value, total)) << value << "/" << total;
        EXPECT_EQ(list, formatSharePercent(value / total)) << value << "/" << total;
    }
}

TEST_F(StatRankingRulesTest, PalettesWrapAndTheComparisonFollowsTheMoneyColour)
{
    // The expense palette repeats after 11 colours and the income palette after 13, so the index
    // is wrapped by a different length for each type.
    EXPECT_EQ(StatRankingRules::rowColor(0, 11), StatRankingRules::rowColor(0, 0)) << "the 12th expense row";
    EXPECT_EQ(StatRankingRules::rowColor(1, 13), StatRankingRules::rowColor(1, 0)) << "the 14th income row";
    EXPECT_EQ(StatRankingRules::rowColor(0, 0), QColor::fromRgba(0xFFFD663F));
    EXPECT_EQ(StatRankingRules::rowColor(1, 0), QColor::fromRgba(0xFF00C853));

    // A rise is good for income (type 1) and a fall is good for expenses (type 0). With moneyColor
    // off the answer is reversed, so the last four rows are the first four turned round.
    struct Case {
        int type;
        bool up, moneyColor;
        bool favourable; // shown green, else red
    } cases[] = {
        { 1, true, true, true },
        { 1, false, true, false },
        { 0, true, true, false },
        { 0, false, true, true },
        { 1, true, false, false },
        { 1, false, false, true },
        { 0, true, false, true },
        { 0, false, false, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatRankingRules::isFavourable(c.type, c.up, c.moneyColor), c.favourable)
            << c.type << c.up << c.moneyColor;

    // The change is the first amount less the second. Here it is half a cent and counts as none;
    // 10.1 against 0.2 below gives 9.9.
    EXPECT_EQ(StatRankingRules::momDelta(10, 10.005, true), std::nullopt) << "below a cent";
    EXPECT_EQ(StatRankingRules::momDelta(10, 12, false), std::nullopt) << "comparison off";
    EXPECT_EQ(StatRankingRules::momDelta(10, std::nullopt, true), std::nullopt);
    EXPECT_DOUBLE_EQ(StatRankingRules::momDelta(10.1, 0.2, true).value(), 9.9) << "to the cent";
}

TEST_F(StatRankingRulesTest, PeriodAmountsInMillions)
{
    // The sign goes before the currency sign, and zero has neither plus nor minus. Exactly one
    // million, in the last check, is still written out in full.
    EXPECT_EQ(StatRankingRules::balanceText(2500000, QStringLiteral("¥")), QStringLiteral("+¥2.50M"));
    EXPECT_EQ(StatRankingRules::balanceText(-2500000, QStringLiteral("¥")), QStringLiteral("-¥2.50M"));
    EXPECT_EQ(StatRankingRules::balanceText(0, QStringLiteral("¥")), QStringLiteral("¥0.00"));
    EXPECT_EQ(StatRankingRules::periodValueText(1000000, QString()), QStringLiteral("1000000.00"));
}

TEST_F(StatRankingRulesTest, CategorySlicesComeFromTheSumsAndNeverNaN)
{
    const auto one = StatPieRules::categorySlices({ categoryStat("Food", 40) }, 0, 40);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].shareText, QStringLiteral("100.00%"));
    EXPECT_EQ(one[0].color, QColor::fromRgba(0xFFFD663F));

    // The share is taken of the total passed in and not of the slices' own sum: 30 of 120 gives
    // 25%.
    const auto incomeShown = StatPieRules::categorySlices({ categoryStat("Gift", 0, 30) }, 1, 120);
    EXPECT_DOUBLE_EQ(incomeShown[0].value, 30) << "a statistic without spend shows its income";
    EXPECT_EQ(incomeShown[0].shareText, QStringLiteral("25.00%"));

    // With a total of 0 the pie writes 0%, where the list would write less than 2%.
    std::vector<CategoryStat> zero { categoryStat("A", 0), categoryStat("B", 0) };
    for (const StatPieSlice &s : StatPieRules::categorySlices(zero, 0, 0)) {
        EXPECT_EQ(s.shareText, QStringLiteral("0%"));
        EXPECT_FALSE(std::isnan(s.value));
    }
    EXPECT_DOUBLE_EQ(StatRankingRules::share(0, 0), 0);

    std::vector<CategoryStat> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back(categoryStat("C", 1));
    const auto wrapped = StatPieRules::categorySlices(twelve, 0, 12);
    EXPECT_EQ(wrapped[11].color, wrapped[0].color);
    // The last argument is the palette index to start from, so the first slice here takes colour
    // 3.
    const auto continued = StatPieRules::categorySlices({ categoryStat("Sub", 1) }, 0, 1, 3);
    EXPECT_EQ(continued[0].color, StatRankingRules::rowColor(0, 3))
        << "sub-categories continue the parent's colour";

    // Without data there is still one slice of value 1, marked as a placeholder and without text,
    // so the ring has something to draw.
    const auto empty = StatPieRules::categorySlices({}, 0, 0);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_DOUBLE_EQ(empty[0].value, 1);
    EXPECT_TRUE(empty[0].placeholder);
    EXPECT_TRUE(empty[0].shareText.isEmpty());
}

// Member b has only income and is left out on the expense side. Member c therefore moves up to the
// second colour, and a's 30 of 40 reads 75%.
TEST_F(StatRankingRulesTest, MemberSlicesSkipMembersWithoutAnAmount)
{
    std::vector<MemberStat> members { memberStat("a", 30), memberStat("b", 0, 50), memberStat("c", 10) };
    const auto spend = StatPieRules::memberSlices(members, 0, 40);
    ASSERT_EQ(spend.size(), 2u);
    EXPECT_EQ(spend[0].userId, QStringLiteral("a"));
    EXPECT_EQ(spend[1].userId, QStringLiteral("c"));
    EXPECT_EQ(spend[1].color, StatRankingRules::rowColor(0, 1)) << "coloured by the place among those shown";
    EXPECT_EQ(spend[0].shareText, QStringLiteral("75.00%"));
    // The members still have amounts but the total is 0, so the share falls back to 0% instead of
    // dividing by it.
    const auto none = StatPieRules::memberSlices(members, 0, 0);
    EXPECT_EQ(none[0].shareText, QStringLiteral("0%"));
}

} // namespace
