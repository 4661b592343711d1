// The calendar hub in a process started the way the application starts:
// the week start a user picks in the hub is the one read back, whatever
// integer "week" the server stored before.
#include "core/calendarhub/calendar_hub_presenter.h"
#include "core/calendarhub/calendar_hub_rules.h"

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "common/time/local_date.h"
#include "core/config/user_api_configs.h"
#include "core/session/session_context.h"
#include "database/bill_dao.h"
#include "support/await.h"
#include "support/shipped_startup_fixture.h"

#include <gtest/gtest.h>

namespace {

using CalendarHubStartupTest = ShippedStartupFixture;

// Two checks share one signed-in process because both depend on the startup wiring: first the week
// setting, then a month read of the current book.
TEST_F(CalendarHubStartupTest, TheChosenWeekStartWinsOverAStoredWeekAndTheMonthReadsTheCurrentBook)
{
    startShipped();
    AccountManager::instance().onPreLogin(
        Json { { "id", "u77" }, { "name", "Amy" }, { "time", localSeconds(2024, 1, 1) } },
        QStringLiteral("tok"));
    ASSERT_TRUE(SessionContext::instance().signedIn());

    struct Case {
        int storedWeek;
        int chosen;
    };
    // Each case overwrites the pick of the case before it with a plain integer and confirms that
    // this integer is in force. Only then is the choice saved, so {6, 1} proves that Monday
    // replaces a stored 6.
    for (const Case &c : std::vector<Case> { { 6, 1 }, { 7, 6 }, { 1, 7 }, { 6, 7 } }) {
        UserApiConfigs::saveConfigsNow(Json { { "week", c.storedWeek } });
        ASSERT_EQ(UserApiConfigs::getWeekStart(), c.storedWeek == 1 ? 1 : c.storedWeek);
        UserApiConfigs::saveConfigsNow(CalendarHubRules::weekStartConfigs(c.chosen));
        EXPECT_EQ(UserApiConfigs::getWeekStart(), c.chosen)
            << "stored " << c.storedWeek << ", chosen " << c.chosen;
    }

    // Read after signing in; the hub shows the current book only, so a bill in any other book
    // would not appear.
    const qint64 book = BookManager::instance().getCurrentBookId();
    Bill b;
    b.id = 5;
    b.userid = QStringLiteral("u77");
    b.bookId = book;
    // The type keeps its default, which the day's total below counts as spending.
    b.money = 12.5;
    b.time = localSeconds(2024, 3, 5, 10);
    b.status = Bill::StatusSynced;
    const std::vector<Bill> one { b };
    awaitTask(BillDao().saveAll(one));
    // Selects 5 March at 9:00; the bill at 10:00 belongs to the same day, whatever the hour.
    CalendarHubData data(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    awaitTask(data.autoRefresh());
    // A day without bills may have no group, so the pointer is checked before it is used.
    ASSERT_NE(data.dayGroup(QDate(2024, 3, 5)), nullptr);
    EXPECT_DOUBLE_EQ(data.dayGroup(QDate(2024, 3, 5))->getTotalSpend(), 12.5);
    ASSERT_EQ(data.dayBills().size(), 1);
}

} // namespace
