/*
 * Builds ranking rows and pie cards from hand-made statistics and checks the texts, colors, taps
 * and spoken labels that come out. Most widgets are shown as a page in the fixture's navigator and
 * driven by simulated mouse and key events, while edge cases are built on the stack and queried
 * without being shown. The currency settings live in the SessionContext singleton, so the fixture
 * sets USD before each test and puts CNY back after it.
 */
#include "../stat_ui_fixture.h"

#include "core/statistics/stat_ranking_rules.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/statistics/pie/category_pie_chart_wrapper.h"
#include "ui/statistics/pie/member_pie_chart_wrapper.h"
#include "ui/statistics/ranking/category_stat_widget.h"
#include "ui/statistics/ranking/stat_detail_row_widget.h"
#include "ui/v2/dv_chart/dv_pie_chart.h"
#include "ui/widget/switch_button.h"

#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

class StatRankingPieTest : public StatUiFixture {
protected:
    void SetUp() override
    {
        StatUiFixture::SetUp();
        SessionContext::instance().setBaseCurrency(QStringLiteral("USD"));
        SessionContext::instance().setMultiCurrency(true);
    }
    void TearDown() override
    {
        // These values outlive the fixture object because SessionContext is shared by the whole
        // process. They are put back before the base teardown, in the reverse order of SetUp.
        SessionContext::instance().setMultiCurrency(false);
        SessionContext::instance().setBaseCurrency(QStringLiteral("CNY"));
        StatUiFixture::TearDown();
    }

    // The spend goes into the statistics set just as a real total would. With withSub the category
    // gets one default-built child, enough to make the child list non-empty.
    static CategoryStat food(double spend, bool withSub = false)
    {
        Category c;
        c.id = 7;
        c.name = QStringLiteral("Food");
        CategoryStat s;
        s.category = c;
        s.statSet.addPureSpend(spend);
        if (withSub)
            s.subStats = std::vector<CategoryStat> { CategoryStat() };
        return s;
    }
    // The name doubles as the user id, so members in one test need different names.
    static MemberStat member(const char *name, double spend, double income)
    {
        MemberStat m;
        m.userid = QString::fromUtf8(name);
        m.userName = QString::fromUtf8(name);
        m.statSet.addPureSpend(spend);
        m.statSet.addPureIncome(income);
        return m;
    }
};

TEST_F(StatRankingPieTest, CategoryRowTapsByMouseAndKeyAndSpeaksItsFigures)
{
    std::vector<int> tapped;
    // The share is 25 of 100, hence 25.00%, and the change against the previous value is 25 - 20 =
    // 5. Index 11 is the twelfth row, which must get the color of index 0.
    CategoryStatWidget::Fields f;
    f.stat = food(25, true);
    f.value = 25;
    f.total = 100;
    f.index = 11;
    f.lastValue = 20;
    f.showMoM = true;
    f.onTap = [&](const CategoryStat &, int index) { tapped.push_back(index); };
    auto *row = showPage(new CategoryStatWidget(f));
    EXPECT_EQ(row->shareText(), QStringLiteral(" 25.00%"));
    EXPECT_EQ(row->amountText(), QStringLiteral("$25.00")) << "the base currency's sign";
    EXPECT_EQ(row->rowColor(), StatRankingRules::rowColor(0, 0)) << "the 12th expense row wraps";
    ASSERT_TRUE(row->compareDelta());
    EXPECT_DOUBLE_EQ(*row->compareDelta(), 5);
    EXPECT_TRUE(row->accessibleName().contains(QStringLiteral("Food")));
    // The mouse click and the Space key must take the same path, so the callback records index 11
    // twice.
    tap(row);
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Space);
    EXPECT_EQ(tapped, (std::vector<int> { 11, 11 }));

    // The difference is now 25 - 25.004 = -0.004, which rounds to no change. The spoken label then
    // carries no delta either, which is the nullopt below.
    f.lastValue = 25.004;
    f.onTap = nullptr;
    CategoryStatWidget same(f);
    EXPECT_FALSE(same.compareDelta()) << "no chip below a cent";
    EXPECT_EQ(same.spokenLabel(),
        A11ySemantics::statCategoryRowLabel(
            QStringLiteral("$25.00"), true, std::nullopt, QStringLiteral("Food"), QStringLiteral(" 25.00%")));
    EXPECT_FALSE(same.isEnabled()) << "without a tap the row is inert";

    CategoryStatWidget::Fields broken;
    // A default CategoryStat has no category to name, so the row speaks an error text. The
    // expected text is Chinese even though the fixture loads English.
    broken.stat = CategoryStat();
    EXPECT_EQ(CategoryStatWidget(broken).spokenLabel(), QStringLiteral("出错了"));
}

TEST_F(StatRankingPieTest, PeriodRowShowsBalanceInMillions)
{
    // The balance is 2600000 - 100000 = 2500000, shown as +€2.50M. The expense of 100000 is still
    // written out in full, so the short form starts somewhere above it. The euro sign comes from
    // the filter passed in, not from the USD base currency.
    auto month = std::make_shared<MonthStat>();
    month->label = QStringLiteral("Mar");
    month->statSet.addPureIncome(2600000);
    month->statSet.addPureSpend(100000);
    int taps = 0;
    auto *row = showPage(new StatDetailRowWidget(
        month, [&] { ++taps; }, true, CurrencyFilter(QStringLiteral("EUR"))));
    EXPECT_EQ(row->balanceText(), QStringLiteral("+€2.50M"));
    EXPECT_EQ(row->incomeText(), QStringLiteral("€2.60M"));
    EXPECT_EQ(row->expenseText(), QStringLiteral("€100000.00"));
    EXPECT_EQ(row->accessibleDescription(), QStringLiteral("View bills"));
    tap(row);
    EXPECT_EQ(taps, 1);
    // A null month is accepted and gives a widget without a row.
    StatDetailRowWidget nothing(nullptr, {}, false);
    EXPECT_FALSE(nothing.hasRow());
}

TEST_F(StatRankingPieTest, CategoryPieUsesTheBaseSignAndTheEngineSums)
{
    TimeRangeStatistics stats;
    // The overall set and the category list are filled separately and must agree: the slice is 40
    // of a total of 40, which gives 100.00%.
    stats.statSet.addPureSpend(40);
    stats.spendCategoryStats = std::vector<CategoryStat> { food(40) };
    // Starts at -1, which is no segment index, so the later 1 proves that the callback ran.
    int switched = -1;
    auto *card = showPage(new CategoryPieChartWrapper(true, 0, stats, [&](int t) { switched = t; }));
    ASSERT_NE(card->chart(), nullptr);
    ASSERT_EQ(card->chart()->data().size(), 1u);
    EXPECT_EQ(card->chart()->data()[0].percentText, QStringLiteral("100.00%"));
    auto *total = card->findChild<QLabel *>(QStringLiteral("stat_pie_total"));
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->text(), QStringLiteral("$40.00")) << "not a fixed yuan sign";
    auto *box = card->findChild<QWidget *>(QStringLiteral("stat_category_pie"));
    EXPECT_EQ(box->accessibleName(),
        QStringLiteral("Categories, total ") + A11ySemantics::spokenMoneyText(QStringLiteral("$40.00")));
    tap(card->typeSwitch()->segment(1));
    EXPECT_EQ(switched, 1);

    // With no categories the chart still holds one slice in a neutral color, so the size is 1 and
    // not 0. The accessible name says that there is no data.
    TimeRangeStatistics empty;
    CategoryPieChartWrapper none(false, 1, empty, {});
    ASSERT_EQ(none.chart()->data().size(), 1u) << "the grey placeholder";
    EXPECT_EQ(none.chart()->data().front().color, QColor::fromRgba(0xFFE0E0E0)) << "from its theme role";
    EXPECT_EQ(none.findChild<QWidget *>(QStringLiteral("stat_category_pie"))->accessibleName(),
        QStringLiteral("No category data"));
}

TEST_F(StatRankingPieTest, MemberPieRowsForEveryMemberSlicesForAmounts)
{
    // Amy only spends and Bob only earns, so each type has one non-zero member. Rows keep a zero
    // amount as $0.00, while slices leave it out.
    TimeRangeStatistics stats;
    stats.statSet.addPureSpend(30);
    stats.statSet.addPureIncome(50);
    stats.memberStats = std::vector<MemberStat> { member("Amy", 30, 0), member("Bob", 0, 50) };
    std::vector<std::pair<QString, int>> tapped;
    auto *card = showPage(new MemberPieChartWrapper(
        stats, [&](const MemberStat &m, int type) { tapped.emplace_back(*m.userName, type); }));
    EXPECT_EQ(card->chart()->data().size(), 1u) << "Bob has no spend: a row but no slice";
    EXPECT_EQ(card->rowAmounts(), (QStringList { "$30.00", "$0.00" }));
    auto *segments = card->findChild<SwitchButton *>(QStringLiteral("stat_member_pie_type"));
    tap(segments->segment(1));
    pumpEvents(10);
    EXPECT_EQ(card->type(), 1);
    EXPECT_EQ(card->rowAmounts(), (QStringList { "$0.00", "$50.00" }));
    // This has to stop the test on failure, because the next line reads the first slice.
    ASSERT_EQ(card->chart()->data().size(), 1u);
    EXPECT_EQ(card->chart()->data()[0].label, QStringLiteral("Bob"));
    auto rows = card->findChildren<QWidget *>(QStringLiteral("stat_member_row"));
    ASSERT_EQ(rows.size(), 2);
    // Rows stay in the order of memberStats, so the second one is Bob under either type. The
    // callback must also report the type now selected, which is 1.
    tap(rows[1]);
    ASSERT_EQ(tapped.size(), 1u);
    EXPECT_EQ(tapped[0], std::make_pair(QStringLiteral("Bob"), 1));

    // Shares of an all-zero set are 0, not NaN, on the painted chart as well.
    TimeRangeStatistics zero;
    // A total of 0 would make a share 0 / 0. Unlike the category pie, this chart is then left with
    // no slices at all.
    zero.memberStats = std::vector<MemberStat> { member("Amy", 0, 0) };
    MemberPieChartWrapper flat(zero, {});
    EXPECT_TRUE(flat.chart()->data().empty());
    // Rendering into an image runs the paint code without a window. No pixels are compared; the
    // step only has to get through painting an empty chart.
    QImage img(320, 200, QImage::Format_ARGB32);
    img.fill(Qt::white);
    flat.chart()->resize(320, 200);
    flat.chart()->render(&img);
}

} // namespace
