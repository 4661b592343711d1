/*
 * Checks changing the base currency against a test server: the change is sent first, and after the
 * server accepts it the session and the local settings are updated and two refresh events go out.
 * The fixture records the events, the session currency seen at each event and the number of change
 * signals, so the tests can check order as well as result. A refusal must leave all of these
 * untouched, and an accepted change must survive the deletion of the presenter that asked for it.
 */
#include "currency/base_currency_presenter.h"

#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "currency_fixture.h"

namespace {

class BaseCurrencyPresenterTest : public CurrencyFixture {
protected:
    void SetUp() override
    {
        CurrencyFixture::SetUp();
        UserApiConfigs::resetForTest();
        for (const char *name : { "asset.refresh_local", "bill.main_refresh_local" }) {
            const QString event = QString::fromLatin1(name);
            listeners.emplace_back(event, eventBus().addListener(event, [this, event](const QVariant &) {
                events << event;
                // Read inside the listener, because an event sent before the session update would
                // record CNY here.
                sessionBaseAtEvent << SessionContext::instance().baseCurrency();
            }));
        }
        // guard is the context object: the connection ends with it, so the process-wide
        // SessionContext does not call into a destroyed fixture.
        QObject::connect(&SessionContext::instance(), &SessionContext::baseCurrencyChanged, &guard,
            [this] { ++baseSignals; });
    }
    void TearDown() override
    {
        // The listeners capture this, so they must leave the shared bus before the fixture goes.
        for (const auto &[name, l] : listeners)
            eventBus().removeListener(name, l);
        UserApiConfigs::resetForTest();
        CurrencyFixture::TearDown();
    }

    std::vector<std::pair<QString, EventListener>> listeners;
    QStringList events;
    QStringList sessionBaseAtEvent;
    QObject guard;
    int baseSignals = 0;
};

TEST_F(BaseCurrencyPresenterTest, ChangeSavesOnTheServerThenLocallyThenTellsEveryone)
{
    ASSERT_EQ(BaseCurrencyPresenter::current(), QStringLiteral("CNY"));
    BaseCurrencyPresenter presenter;
    ASSERT_TRUE(awaitTask(presenter.changeTo(QStringLiteral("USD"))));

    EXPECT_EQ(
        last("user/updateconfig").formField(QStringLiteral("v")), QStringLiteral(R"({"basecur":"USD"})"));
    EXPECT_EQ(peer->userConfigs(uid)["basecur"], "USD");
    EXPECT_EQ(SessionContext::instance().baseCurrency(), QStringLiteral("USD"));
    EXPECT_EQ(UserApiConfigs::getString(QStringLiteral("basecur"), std::nullopt), QStringLiteral("USD"));
    EXPECT_TRUE(BaseCurrencyPresenter::isCurrent(QStringLiteral("USD")));
    EXPECT_GE(baseSignals, 1);
    EXPECT_EQ(events, (QStringList { "asset.refresh_local", "bill.main_refresh_local" }));
    EXPECT_EQ(sessionBaseAtEvent, (QStringList { "USD", "USD" }));
}

TEST_F(BaseCurrencyPresenterTest, RefusalChangesNothing)
{
    peer->failNext("/user/updateconfig", ApiFault::EmptyMessage, 1, 500);
    BaseCurrencyPresenter presenter;
    const Done done = awaitTask(presenter.changeTo(QStringLiteral("USD")));
    ASSERT_FALSE(done);
    EXPECT_EQ(done.failure().code, 500);
    EXPECT_EQ(SessionContext::instance().baseCurrency(), QStringLiteral("CNY"));
    EXPECT_EQ(UserApiConfigs::getString(QStringLiteral("basecur"), std::nullopt), std::nullopt);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(baseSignals, 0);
}

TEST_F(BaseCurrencyPresenterTest, AnAcceptedChangeIsKeptWhenTheRowIsGoneBeforeTheAnswer)
{
    server.setFault("/user/updateconfig", PeerFault::Delay, 1, 300);
    auto *row = new BaseCurrencyPresenter;
    auto change = row->changeTo(QStringLiteral("USD"));
    // The request must have reached the server before the delete, otherwise this would test a
    // change that was never sent.
    ASSERT_TRUE(pumpUntil([this] { return !server.requestsTo("/user/updateconfig").isEmpty(); }, 3000));
    delete row;
    // The caller gets no success once the presenter is gone, even though the change was applied.
    EXPECT_FALSE(awaitTask(std::move(change)));
    EXPECT_EQ(SessionContext::instance().baseCurrency(), QStringLiteral("USD"));
    EXPECT_EQ(UserApiConfigs::getString(QStringLiteral("basecur"), std::nullopt), QStringLiteral("USD"));
    EXPECT_EQ(events, (QStringList { "asset.refresh_local", "bill.main_refresh_local" }));
}

} // namespace
