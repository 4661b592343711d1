/*
 * Checks the texts and small decisions of the budget page as plain functions, without a database
 * or server. Budgets, periods and a fixed date go in; ring values, summary lines, a copy date and
 * the guide address come out. The fixture loads the US English texts first, because the expected
 * captions and lines are compared word for word. The address test also overrides process-wide
 * deployment settings and has to reset them at its end.
 */
#include "common/deploy/deploy_settings.h"
#include "core/budget/budget_view_rules.h"
#include "core/core/l10n/text_state_guard.h"
#include "generated/l10n/s_base.h"

#include <gtest/gtest.h>

namespace {

class BudgetViewRulesTest : public ::testing::Test {
protected:
    void SetUp() override { S::load(AppLocale::of("en", QStringLiteral("US"))); }
    // As a fixture member it exists before SetUp loads the language and until the test is over, so
    // it spans the whole change of texts.
    TextStateGuard texts;
};

TEST_F(BudgetViewRulesTest, RingShowsWhatIsLeftOrTheExcess)
{
    struct Case {
        double used, limit;
        double drawn;
        bool over;
        const char *caption;
        const char *amount;
    };
    // The drawn part is what is left divided by the limit: 25 of 100 leaves 75, so 0.75. Spending
    // exactly the limit leaves 0 and is not yet over. 150 of 100 draws the full ring and shows the
    // excess of 50.
    const std::vector<Case> cases = {
        { 25, 100, 0.75, false, "Left", "75" }, { 0, 100, 1, false, "Left", "100" },
        { 100, 100, 0, false, "Left", "0.00" }, { 150, 100, 1, true, "Exceeded", "50" },
        { 60.5, 100, 0.395, false, "Left", "39.50" },
        { 30, 0, 0, false, "Exceeded", "30" }, // no limit: an empty ring
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.used << " of " << c.limit);
        const auto r = BudgetViewRules::ringOf(c.used, c.limit);
        // Compared with a tolerance because shares such as 1 - 60.5 / 100 need not be exact in
        // binary.
        EXPECT_NEAR(r.drawn, c.drawn, 1e-9);
        EXPECT_EQ(r.over, c.over);
        EXPECT_EQ(r.amount, QString::fromLatin1(c.amount));
        if (c.limit > 0) {
            EXPECT_EQ(r.caption, QString::fromLatin1(c.caption));
        }
    }
}

TEST_F(BudgetViewRulesTest, SummaryAndDetailLines)
{
    // A null pointer stands for a period without a whole-book budget.
    EXPECT_EQ(BudgetViewRules::fullSummaryLine(nullptr), QStringLiteral("Not Set"));
    UserBudget full;
    full.flag = 1;
    full.money = 500;
    EXPECT_EQ(BudgetViewRules::fullSummaryLine(&full), QStringLiteral("Total:500.00"));
    // The expenses part appears only once something was spent; with used at 0 the line above ends
    // after the total.
    full.used = 120.5;
    EXPECT_EQ(BudgetViewRules::fullSummaryLine(&full), QStringLiteral("Total:500.00 | Expenses:120.50"));

    UserBudget cate;
    cate.flag = 2;
    cate.money = 100;
    EXPECT_EQ(BudgetViewRules::categoryDetailLine(cate), QStringLiteral("Total:100.00"));
    // Count and amount belong to the same bracket: 3 transactions that add up to 42.
    cate.count = 3;
    cate.used = 42;
    EXPECT_EQ(
        BudgetViewRules::categoryDetailLine(cate), QStringLiteral("Total:100.00 | 3Transactions(42.00)"));
}

TEST_F(BudgetViewRulesTest, CopyBannerOnlyForLaterPeriods)
{
    // Passed in as today, so the expected dates do not depend on the day the test runs.
    const QDate today(2024, 3, 20);
    struct Case {
        DateFilter period;
        std::optional<QDate> start;
    };
    // A later period gives its first day, while the current one, a past one and all time give
    // none. December 2023 shows that the year is compared before the month, since 12 alone is
    // greater than 3.
    const std::vector<Case> cases = {
        { DateFilter::create(2024, 4), QDate(2024, 4, 1) },
        { DateFilter::create(2025, 1), QDate(2025, 1, 1) },
        { DateFilter::create(2024, 3), std::nullopt },
        { DateFilter::create(2023, 12), std::nullopt }, // a past year's later month
        { DateFilter::newYearFilter(2025), QDate(2025, 1, 1) },
        { DateFilter::newYearFilter(2024), std::nullopt },
        { DateFilter(), std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.period.getValue().toStdString());
        EXPECT_EQ(BudgetViewRules::autoCopyStartDate(c.period, today), c.start);
    }
}

TEST_F(BudgetViewRulesTest, GuideAddressIsTheDeploymentsOverHttps)
{
    // The shipped deployment names the page itself.
    EXPECT_TRUE(
        DeploySettings::value(QStringLiteral("guide_budget_url")).startsWith(QStringLiteral("https://")));
    // Checked before any override, while the deployment's own value is in force.
    EXPECT_EQ(BudgetViewRules::guideUrl(), DeploySettings::value(QStringLiteral("guide_budget_url")));

    struct Case {
        const char *configured;
        const char *opened;
    };
    const std::vector<Case> cases = {
        { "https://docs.test/budget-guide.html", "https://docs.test/budget-guide.html" },
        { "http://docs.test/budget-guide.html", "https://docs.test/budget-guide.html" },
        { "HTTP://docs.test/b.html", "https://docs.test/b.html" },
        { "", "https://help.test/budget.html" }, // an older deployment file without the key
    };
    // Set once for all cases, but it shows only in the last one, where the empty address makes the
    // guide fall back to budget.html on this host.
    DeploySettings::overrideForTest(QStringLiteral("help_docs_host"), QStringLiteral("help.test"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.configured);
        DeploySettings::overrideForTest(
            QStringLiteral("guide_budget_url"), QString::fromLatin1(c.configured));
        EXPECT_EQ(BudgetViewRules::guideUrl(), QString::fromLatin1(c.opened));
    }
    // The overrides are static state and would otherwise reach tests that run later in the same
    // process. The loop uses only EXPECT checks, so a failed case still gets here.
    DeploySettings::resetForTest();
}

} // namespace
