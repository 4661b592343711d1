// Budgets in a process started the way the application starts: the shipped
// wiring connects the budget table's usage figures to the bills.
#include "account/account_manager.h"
#include "book/book_manager.h"
#include "common/time/local_date.h"
#include "core/budget/home_budget_loader.h"
#include "database/bill_dao.h"
#include "database/user_budget_dao.h"
#include "support/shipped_startup_fixture.h"

namespace {

using BudgetStartupTest = ShippedStartupFixture;

// The budget is stored with a limit only. Its used amount and count come from the bill when the
// set is loaded, so they stay at zero if startup did not connect the two.
TEST_F(BudgetStartupTest, SpendingOfTheCurrentBookFillsItsBudget)
{
    startShipped();
    AccountManager::instance().onPreLogin(
        Json { { "id", "u88" }, { "time", 1700000000 } }, QStringLiteral("tok"));
    ASSERT_TRUE(SessionContext::instance().signedIn());
    // Read after signing in, so the bill and the budget both belong to the book that the loader
    // will use.
    const qint64 book = BookManager::instance().getCurrentBookId();
    const DateFilter may = DateFilter::create(2024, 5);

    Bill spend;
    spend.id = 1;
    spend.userid = QStringLiteral("u88");
    spend.bookId = book;
    spend.type = Bill::Spend;
    spend.money = 42.5;
    // Midday on 3 May lies well inside the budget's period "2024,5".
    spend.time = localSeconds(2024, 5, 3, 12);
    spend.status = Bill::StatusSynced;
    awaitTask(BillDao().saveAll(std::vector<Bill> { spend }));
    UserBudget whole(book, 1, 1, QStringLiteral("2024,5"), QStringLiteral("u88"), 100);
    whole.budgetId = 7;
    ASSERT_TRUE(awaitTask(UserBudgetDao().saveBudgetList(book, may, { whole })));

    // No type is passed, so exactly May is loaded, without falling back to another period.
    const BudgetSetV2 set = awaitTask(HomeBudgetLoader().loadFromDB(may));
    ASSERT_TRUE(set.getFullBudget());
    EXPECT_DOUBLE_EQ(set.getFullBudget()->used, 42.5);
    EXPECT_EQ(set.getFullBudget()->count, 1);
}

} // namespace
