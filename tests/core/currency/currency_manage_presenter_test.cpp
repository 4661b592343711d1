/*
 * Checks the currency list presenter: sorting, local and server loading, search, selection and the
 * mark that says when a refresh is due. The presenter answers in two ways, through the tasks it
 * returns and through the callbacks of its view, so RecordingView keeps each callback as plain
 * symbols for comparison. The tests seed the table or the peer's list, await the presenter's task
 * and then look at both the deliveries and the stored rows.
 */
#include "currency/currency_manage_presenter_impl.h"
#include "currency_fixture.h"

namespace {

QStringList symbols(const std::vector<Currency> &list)
{
    QStringList out;
    for (const Currency &c : list)
        out << c.symbol;
    return out;
}

// Records what the presenter tells its view.
class RecordingView : public ICurrencyManageView {
public:
    struct Delivery {
        // Empty when the presenter hands over no list, which is different from a list with nothing
        // in it.
        std::optional<QStringList> list;
        bool finished;
    };
    void onGetCurrencyList(std::optional<std::vector<Currency>> list, bool finished) override
    {
        deliveries.push_back({ list ? std::optional(symbols(*list)) : std::nullopt, finished });
    }
    void onSearch(std::vector<Currency> list) override { searches.push_back(symbols(list)); }

    std::vector<Delivery> deliveries;
    std::vector<QStringList> searches;
};

class CurrencyManagePresenterTest : public CurrencyFixture {
protected:
    // Declared before the presenter, which keeps a pointer to it, so the view is constructed first
    // and destroyed last.
    RecordingView view;
    CurrencyManagePresenterImpl presenter { &view };
};

TEST_F(CurrencyManagePresenterTest, SelectedFirstThenByCode)
{
    // Only iscommon 1 counts as selected. The values 0 and -1 rank the same, so AUD with -1 sorts
    // by code between AAA and CNY.
    std::vector<Currency> list { row("USD", 1, 1), row("AUD", 1, -1), row("EUR", 1, 1), row("CNY", 1, 0),
        row("AAA", 1, 0), row("ZZZ", 1, 1) };
    CurrencyManagePresenterImpl::sortList(list);
    EXPECT_EQ(symbols(list), (QStringList { "EUR", "USD", "ZZZ", "AAA", "AUD", "CNY" }));
}

TEST_F(CurrencyManagePresenterTest, LocalListsHoldTypeOneAndTheSelection)
{
    // XAU is selected but has type 2: it is missing from the first list and present in the second.
    // EUR with -1 is the opposite case.
    store({ row("USD", 7, 1), row("XAU", 450, 1, 2), row("EUR", 8, -1), row("CNY", 1, 1) });
    EXPECT_EQ(symbols(awaitTask(presenter.loadFromDB()).value()), (QStringList { "CNY", "USD", "EUR" }));
    EXPECT_EQ(symbols(awaitTask(presenter.listSelected()).value()), (QStringList { "CNY", "USD", "XAU" }));
}

TEST_F(CurrencyManagePresenterTest, FirstRefreshGoesToTheServerOnlyWhenNeeded)
{
    currencies->setList(Json::array({ CurrencyPeer::item("USD", 7), CurrencyPeer::item("CNY", 1, 1) }));

    // Empty table: the empty local list, then the server's.
    awaitTask(presenter.startRefresh(false));
    // The view gets the local rows at once with finished false, so it can show something while the
    // request runs.
    ASSERT_EQ(view.deliveries.size(), 2u);
    EXPECT_EQ(view.deliveries[0].list, QStringList());
    EXPECT_FALSE(view.deliveries[0].finished);
    EXPECT_EQ(view.deliveries[1].list, (QStringList { "CNY", "USD" }));
    EXPECT_TRUE(view.deliveries[1].finished);
    EXPECT_EQ(currencies->listCalls(), 1);

    // Fresh and not empty: the local list only.
    view.deliveries.clear();
    awaitTask(presenter.startRefresh(false));
    ASSERT_EQ(view.deliveries.size(), 1u);
    EXPECT_EQ(view.deliveries[0].list, (QStringList { "CNY", "USD" }));
    EXPECT_TRUE(view.deliveries[0].finished);
    EXPECT_EQ(currencies->listCalls(), 1);

    // Forced: nothing local, then the server's; a failure still finishes.
    view.deliveries.clear();
    // Fails only the next request to this path, which is the one the forced refresh makes.
    peer->failNext("/currency/listv2", ApiFault::EmptyMessage);
    awaitTask(presenter.startRefresh(true));
    ASSERT_EQ(view.deliveries.size(), 2u);
    EXPECT_FALSE(view.deliveries[0].list);
    EXPECT_FALSE(view.deliveries[0].finished);
    // A failure brings no list but still sets finished; without that the view would wait for an
    // end that never comes.
    EXPECT_FALSE(view.deliveries[1].list);
    EXPECT_TRUE(view.deliveries[1].finished);
}

TEST_F(CurrencyManagePresenterTest, ServerRefreshKeepsTheUsersChoice)
{
    // The stored marks are the reverse of what the server sends: USD is -1 against 1, and EUR is 1
    // against 0. The price is taken from the server and the mark from the table. JPY has no stored
    // row, so the server's 1 applies and it sorts among the selected.
    store({ row("USD", 7, -1), row("EUR", 8, 1) });
    currencies->setList(Json::array({ CurrencyPeer::item("USD", 7.2, 1), CurrencyPeer::item("EUR", 8.1, 0),
        CurrencyPeer::item("JPY", 0.05, 1), CurrencyPeer::item("XAU", 450, 0, 2) }));
    const auto fetched = awaitTask(presenter.loadFromAPI());
    ASSERT_TRUE(fetched);
    // Every currency the server lists, the user's marks shown as stored.
    EXPECT_EQ(symbols(fetched.value()), (QStringList { "EUR", "JPY", "USD", "XAU" }));
    for (const Currency &c : fetched.value()) {
        if (c.symbol == QLatin1String("USD")) {
            EXPECT_EQ(c.iscommon, -1);
        }
    }
    for (const Currency &c : stored()) {
        if (c.symbol == QLatin1String("USD")) {
            EXPECT_EQ(c.iscommon, -1);
            EXPECT_DOUBLE_EQ(c.baseprice, 7.2);
        }
        if (c.symbol == QLatin1String("EUR")) {
            EXPECT_EQ(c.iscommon, 1);
        }
    }
    // A successful load also sets the refresh mark, so the next refresh is not due.
    EXPECT_FALSE(CurrencyManagePresenterImpl::needRefreshData());
}

TEST_F(CurrencyManagePresenterTest, OnlyTheNewestSearchReachesTheView)
{
    store({ row("USD", 7), row("AUD", 5), row("EUR", 8) });
    // Both searches are started before either is awaited, so the first is already outdated when it
    // finishes. On its own "u" would match USD, AUD and EUR.
    auto older = presenter.search(QStringLiteral("u"));
    auto newer = presenter.search(QStringLiteral("us"));
    awaitTask(std::move(older));
    awaitTask(std::move(newer));
    ASSERT_EQ(view.searches.size(), 1u);
    EXPECT_EQ(view.searches[0], QStringList { "USD" });

    // The same text again is not read again, unless the search was cleared.
    awaitTask(presenter.search(QStringLiteral("us")));
    EXPECT_EQ(view.searches.size(), 1u);
    presenter.clearSearch();
    awaitTask(presenter.search(QStringLiteral("us")));
    EXPECT_EQ(view.searches.size(), 2u);
    awaitTask(presenter.search(QString()));
    // An empty text delivers nothing, so the count stays at 2.
    EXPECT_EQ(view.searches.size(), 2u);
}

TEST_F(CurrencyManagePresenterTest, SelectionIsStored)
{
    store({ row("USD", 7, 0) });
    // A separate copy of the stored row: changing it does not touch the table until setSelect
    // saves it.
    Currency usd = row("USD", 7, 0);
    usd.setSelected(true);
    ASSERT_TRUE(awaitTask(presenter.setSelect(usd)));
    EXPECT_EQ(symbols(awaitTask(presenter.listSelected()).value()), QStringList { "USD" });
}

TEST_F(CurrencyManagePresenterTest, RefreshMarkExpiresAfterHalfAnHour)
{
    // Installed before the load, so that the refresh mark is stamped with this clock's time.
    auto clock = std::make_shared<ManualClock>(1'700'000'000'000);
    Clock::setInstance(clock);
    EXPECT_TRUE(CurrencyManagePresenterImpl::needRefreshData());
    currencies->setList(Json::array({ CurrencyPeer::item("USD", 7) }));
    ASSERT_TRUE(awaitTask(presenter.loadFromAPI()));
    // The limit is inclusive: exactly 1,800,000 ms after the load the data still counts as fresh,
    // and one millisecond later it does not.
    clock->advanceMs(1'800'000);
    EXPECT_FALSE(CurrencyManagePresenterImpl::needRefreshData());
    clock->advanceMs(1);
    EXPECT_TRUE(CurrencyManagePresenterImpl::needRefreshData());
}

} // namespace
