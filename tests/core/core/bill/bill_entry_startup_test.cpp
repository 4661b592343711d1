// The entry page's presenter in a process started the way the application
// starts: the shipped start-up order and wiring, then a sign-in through the
// real account holder. What the page reads of the session (who is signed in,
// the user's base currency, the current book) comes through that wiring.
#include "core/bill/submit_bill_presenter.h"

#include "../l10n/text_state_guard.h"
#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/database/database.h"
#include "core/kv/kv.h"
#include "core/network/api_environment.h"
#include "core/session/session_context.h"
#include "core/startup/service_wiring.h"
#include "core/startup/session_wiring.h"
#include "core/startup/shipped_startup.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "support/await.h"
#include "support/shipped_startup_fixture.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class NullView : public SubmitBillView {
public:
    void toast(const QString &t) override { toasts << t; }
    void toastError(const QString &t) override { toasts << t; }
    void setKeypadText(const QString &) override { }
    void openCurrencyConversion(const std::optional<QString> &) override { }
    void announce(const QString &) override { }
    void refresh() override { }
    void closePage() override { closed = true; }
    QStringList toasts;
    bool closed = false;
};

using BillEntryStartupTest = ShippedStartupFixture;

TEST_F(BillEntryStartupTest, TheSignedInUserAndBaseCurrencyReachTheEntryPageThroughTheWiring)
{
    startShipped();

    AccountManager::instance().onPreLogin(Json { { "id", "u77" } }, QStringLiteral("tok"));
    ASSERT_TRUE(SessionContext::instance().signedIn());
    UserApiConfigs::updateBaseCurrency(QStringLiteral("HKD"));
    ASSERT_EQ(SessionContext::instance().baseCurrency(), QStringLiteral("HKD"));

    Asset cash(QStringLiteral("u77"));
    cash.assetId = 5;
    cash.name = QStringLiteral("cash");
    cash.icon = QStringLiteral("ic");
    cash.money = 100;
    ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(cash)));

    NullView view;
    std::optional<Bill> saved;
    SubmitBillArgs args;
    args.initAssetId = 5;
    args.onSuccess = [&](const Bill &b) { saved = b; };
    SubmitBillPresenter p(args, &view);
    p.setAssetFetch({});
    awaitTask(p.init());
    EXPECT_TRUE(p.showAsset()) << "signed in with accounts switched on";
    EXPECT_EQ(p.tabs().titles.size(), 3);
    EXPECT_EQ(p.book().bookId, BookManager::instance().getCurrentBookId());
    Category food(0);
    food.id = 3;
    food.bookId = p.book().bookId;
    p.setCategory(food);
    // Entered in the base currency on an account of the base currency: no
    // conversion is kept with the bill.
    CurrencyValues hkd;
    hkd.srcSymbol = QStringLiteral("HKD");
    hkd.srcValue = 30;
    p.onSetCurrency(hkd);

    ASSERT_TRUE(p.onSave(false)) << view.toasts.join(';').toStdString();
    QEventLoop loop;
    QObject::connect(&p, &SubmitBillPresenter::saveFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (p.saving())
        loop.exec();
    // Signed out before the debounced push is due, so it never goes out.
    AccountManager::resetForTest();

    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->userid, QStringLiteral("u77"));
    EXPECT_FALSE(saved->getCurrencyExtra().has_value());
    const auto row = awaitTask(BillDao().findById(saved->id, false, false));
    ASSERT_TRUE(row.has_value());
    EXPECT_DOUBLE_EQ(row->money, 30);
    EXPECT_DOUBLE_EQ(awaitTask(AssetDao().findById(5))->money, 70);
    EXPECT_TRUE(view.closed);
}

} // namespace
