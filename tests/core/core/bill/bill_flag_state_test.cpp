/*
 * Checks the rules behind the bill flag sheet and the flagged bills list. The state object keeps
 * the marks apart from the feature switch, so switching off can be cancelled without losing them.
 * Storing the switch-off is a separate static step that writes the user setting and sends it to
 * the server. The list mode, its segments and its title are worked out from two totals and the
 * requested page.
 */
#include "core/bill/bill_flag_state.h"

#include "../snyc/sync_fixture.h"
#include "common/records/bill.h"
#include "core/config/user_api_configs.h"
#include "generated/l10n/s.h"

namespace {

class BillFlagStateTest : public SyncFixture { };

TEST_F(BillFlagStateTest, RowsToggleTheirBitOnlyWhileTheFeatureIsOn)
{
    // The value 3 has both marks set. Clearing NotCount leaves 2, and setting it again gives 3, so
    // each tap changes its own bit only.
    BillFlagState s(3);
    EXPECT_TRUE(s.isSet(BillFlagState::NotCount));
    EXPECT_TRUE(s.isSet(BillFlagState::NotBudget));
    EXPECT_TRUE(s.toggle(BillFlagState::NotCount));
    EXPECT_EQ(s.resultFlag(), 2);
    EXPECT_TRUE(s.toggle(BillFlagState::NotCount));
    EXPECT_EQ(s.resultFlag(), 3);

    // Switched off, before the confirmation is answered: taps change nothing.
    EXPECT_TRUE(s.flipSwitch());
    EXPECT_FALSE(s.toggle(BillFlagState::NotBudget));
    // flag() still holds the marks while the feature is off, and resultFlag() is what turns to 0.
    // That is what lets cancelSwitchOff() bring them back.
    EXPECT_EQ(s.flag(), 3);
    EXPECT_EQ(s.resultFlag(), 0) << "off gives no marks";
    s.cancelSwitchOff();
    EXPECT_TRUE(s.featureOn());
    EXPECT_EQ(s.resultFlag(), 3) << "cancelling keeps the marks";

    // The budget row is hidden for income. Without a type it is shown.
    EXPECT_FALSE(BillFlagState(0, Bill::Income).showsBudgetRow());
    EXPECT_TRUE(BillFlagState(0, Bill::Spend).showsBudgetRow());
    EXPECT_TRUE(BillFlagState(0).showsBudgetRow()) << "a batch has no type";
}

TEST_F(BillFlagStateTest, SwitchingOffStoresTheUserSwitchAndTellsTheServer)
{
    ASSERT_TRUE(UserApiConfigs::isBillFlagOpen());
    BillFlagState::storeSwitchOff();
    EXPECT_FALSE(UserApiConfigs::isBillFlagOpen());
    // The local setting changes at once, but the request leaves later, so the test waits up to
    // five seconds for it to arrive.
    pumpUntil([&] { return !server.requestsTo("/user/updateconfig").isEmpty(); }, 5000);
    EXPECT_EQ(
        last("user/updateconfig").formField(QStringLiteral("v")), QStringLiteral(R"({"billflag":false})"));
    // The send is not awaited: let its reply land before the stand-in server goes.
    pumpEvents(200);
}

TEST_F(BillFlagStateTest, FlaggedListModeAndTitleFollowTheTotals)
{
    using M = BillFlagListMode;
    struct Case {
        double budget, count;
        int page;
        int mode;
        bool segments;
        QString title;
    };
    const QString given = QStringLiteral("given");
    const QString budgetTitle = S::bill_flag_not_budget() + S::bill_list_sheet_title_suffix();
    const QString countTitle = S::bill_flag_not_count() + S::bill_list_sheet_title_suffix();
    // With both totals present the page chooses the mode, segments are shown and the given title
    // stays. With one total, that total's mode wins even against the page, as in 5 and 0 with page
    // 0, and the title names it. With neither, the mode is NotCountMode and the given title stays.
    const Case cases[] = {
        { 5, 7, 1, M::NotBudgetMode, true, given },
        { 5, 7, 0, M::NotCountMode, true, given },
        { 5, 0, 0, M::NotBudgetMode, false, budgetTitle },
        { 0, 7, 1, M::NotCountMode, false, countTitle },
        { 0, 0, 1, M::NotCountMode, false, given },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.budget << "/" << c.count << " page " << c.page);
        EXPECT_EQ(M::initialMode(c.budget, c.count, c.page), c.mode);
        EXPECT_EQ(M::showsSegments(c.budget, c.count), c.segments);
        EXPECT_EQ(M::title(c.budget, c.count, given), c.title);
    }
}

} // namespace
