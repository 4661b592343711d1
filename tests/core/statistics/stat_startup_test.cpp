// The statistics in a process started the way the application starts: the
// shipped start-up order and wiring, then a sign-in through the real account
// holder. The current book, the base currency and the chart mode's default
// come through that wiring.
#include "core/statistics/chart_mode.h"
#include "core/statistics/stat_filter_providers.h"
#include "core/statistics/stat_presenter.h"
#include "support/bill_rows.h"

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "common/time/local_date.h"
#include "core/config/user_api_configs.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/database/database.h"
#include "core/kv/kv.h"
#include "core/l10n/language_provider.h"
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

class RecordingView : public StatView {
public:
    void onGetData(TimeRangeStatistics statistics) override { received.push_back(std::move(statistics)); }
    std::vector<TimeRangeStatistics> received;
};

using StatStartupTest = ShippedStartupFixture;

// The start-up order reads the current book under its stand-in texts: the
// default book's unchosen name is the shown language's, then and after a
// change of language.
TEST_F(StatStartupTest, TheDefaultBooksUnchosenNameIsInTheLanguageShown)
{
    const TextStateGuard texts;
    LanguageProvider::instance().setValue(AppLocale::of(QStringLiteral("en")));
    startShipped();
    EXPECT_EQ(BookManager::instance().currentBook().name, QStringLiteral("Initial Book"));
    LanguageProvider::instance().setValue(AppLocale::of(QStringLiteral("zh"), QStringLiteral("CN")));
    EXPECT_EQ(BookManager::instance().currentBook().name, QStringLiteral("初始账本"));
    LanguageProvider::instance().resetForTest();
}

TEST_F(StatStartupTest, TheCurrentBookAndBaseCurrencyReachTheStatisticsThroughTheWiring)
{
    startShipped();
    EXPECT_EQ(ChartMode::read(), 1) << "signed out: bars";

    // Registered before the cut-off: lines by default.
    AccountManager::instance().onPreLogin(
        Json { { "id", "u77" }, { "time", localSeconds(2022, 12, 1) } }, QStringLiteral("tok"));
    ASSERT_TRUE(SessionContext::instance().signedIn());
    EXPECT_EQ(ChartMode::read(), 0);
    UserApiConfigs::updateBaseCurrency(QStringLiteral("HKD"));

    const qint64 book = BookManager::instance().getCurrentBookId();
    const auto make = [&](qint64 id, double money, int day) {
        Bill b;
        b.id = id;
        b.userid = QStringLiteral("u77");
        b.bookId = book;
        b.type = Bill::Spend;
        b.money = money;
        b.time = localSeconds(2024, 5, day, 12);
        b.status = Bill::StatusSynced;
        return b;
    };
    Bill dollars = make(2, 78.1, 3);
    dollars.setCurrencyExtra(currencies("USD", 10, "HKD", 78.1, "HKD", 78.1));
    awaitTask(BillDao().saveAll(std::vector<Bill> { make(1, 20.05, 2), dollars, make(3, 7, 20) }));

    StatFilterProviders::Lease page;
    statFilters().setDateFilter(DateFilter::newMonthFilter(2024, 5));
    ASSERT_EQ(statFilters().bookFilter()->firstId(), book);
    RecordingView view;
    QObject alive;
    StatPresenterImpl presenter(&view, &alive);
    awaitTask(presenter.refresh(statFilters().dateFilter(), statFilters().bookFilter(),
        statFilters().memberFilter(), statFilters().currencyFilter(), statFilters().categoriesFilter(),
        statFilters().tagsFilter()));
    ASSERT_EQ(view.received.size(), 1);
    const TimeRangeStatistics &r = view.received.front();
    EXPECT_DOUBLE_EQ(r.statSet.totalSpend(), 105.15) << "every bill in the user's base currency";
    EXPECT_EQ(*r.currencies, (QSet<QString> { QStringLiteral("HKD"), QStringLiteral("USD") }));
    ASSERT_TRUE(r.previous);
    EXPECT_DOUBLE_EQ(r.previous->statSet.totalSpend(), 0) << "April has no bills";
}

} // namespace
