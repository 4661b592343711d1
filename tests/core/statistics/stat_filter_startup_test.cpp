// The statistics filters in a process started the way the application
// starts: the shipped start-up order and wiring, then a sign-in through the
// real account holder. The current book, the signed-in member and the base
// currency's sign come through that wiring.
#include "core/statistics/stat_filter_providers.h"
#include "core/statistics/stat_filter_rules.h"
#include "core/statistics/stat_filter_working_copy.h"
#include "core/statistics/stat_presenter.h"
#include "currency/currency_helper.h"

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "common/time/local_date.h"
#include "core/config/user_api_configs.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/database/database.h"
#include "core/kv/kv.h"
#include "core/network/api_environment.h"
#include "core/session/session_context.h"
#include "core/startup/service_wiring.h"
#include "core/startup/session_wiring.h"
#include "core/startup/shipped_startup.h"
#include "database/bill_dao.h"
#include "support/await.h"
#include "support/shipped_startup_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using StatFilterStartupTest = ShippedStartupFixture;

TEST_F(StatFilterStartupTest, TheFiltersReadTheCurrentBookMemberAndSignThroughTheWiring)
{
    startShipped();
    AccountManager::instance().onPreLogin(
        Json { { "id", "u77" }, { "name", "Amy" }, { "time", localSeconds(2024, 1, 1) } },
        QStringLiteral("tok"));
    ASSERT_TRUE(SessionContext::instance().signedIn());
    UserApiConfigs::updateBaseCurrency(QStringLiteral("USD"));
    SessionContext::instance().setMultiCurrency(true);

    StatFilterProviders::Lease page;
    const qint64 book = BookManager::instance().getCurrentBookId();
    EXPECT_FALSE(StatFilterRules::isStatFilterApplied()) << "the current book alone and this month";

    StatFilterWorkingCopy copy(true);
    EXPECT_EQ(copy.books()->firstId(), book);
    awaitTask(copy.reloadMembers());
    ASSERT_FALSE(copy.shownMembers().isEmpty());
    EXPECT_EQ(copy.shownMembers().first().id, QStringLiteral("u77")) << "the signed-in user is a member";
    EXPECT_EQ(StatFilterWorkingCopy::reset().books.first().bookId, book);
    EXPECT_EQ(CurrencyHelper::getCommonCurrencySign(), QStringLiteral("$")) << "the base currency's sign";
    SessionContext::instance().setMultiCurrency(false);
}

} // namespace
