/*
 * Exercises the refund form's state without a page: the amount it works out, when it needs
 * currency values, what it sends, and what a save does to bills, balances, events and sync. A save
 * checks its input, sends the request to bill/refund2 and then stores the bills in the reply
 * together with the change of balance. The fixture answers that request from its own copies of the
 * bills, which stored() and entered() fill, so a source has to go through one of them before a
 * save. Most tests fill in a state, await save() and compare the outcome with the database.
 */
#include "core/refund/refund_submit_state.h"

#include "core/batch/batch_bills_fixture.h"
#include "core/database/database.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "generated/l10n/s.h"

#include <QHash>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

class RefundSubmitStateTest : public BatchBillsFixture {
protected:
    void SetUp() override
    {
        BatchBillsFixture::SetUp();
        // The server makes or changes the refund and hands back the source
        // first and the refund second.
        peer->addOperation("bill/refund2", [this](const PeerRequest &r, const QString &) {
            const Json v = parseJsonOrDiscarded(r.formField(QStringLiteral("v")));
            const qint64 sourceId = r.formField(QStringLiteral("did")).toLongLong();
            // A request with a billid changes that refund; one without gets a fresh id, counted
            // from 700000 and so well clear of the small ids used in the tests.
            const qint64 refundId = v.contains("billid") ? v["billid"].get<qint64>() : nextId++;
            Json refund { { "id", refundId }, { "userid", toStd(uid) }, { "type", 20 },
                { "money", v["money"] }, { "time", v["time"] }, { "status", 1 }, { "bookid", 1 },
                { "assetid", v.value("assetid", qint64(-1)) },
                { "extra", Json { { "refundsid", sourceId } } } };
            // The values sent come back as part of the refund, so the stored row can later tell
            // what the account received.
            if (v.contains("currency"))
                refund["extra"]["curr"] = v["currency"];
            // An unknown source gets a successful reply with an empty list, not an error.
            const std::optional<Bill> known = onServer(sourceId);
            if (!known)
                return apiOk(Json { { "list", Json::array() } });
            Bill source = *known;
            BillExtra x = source.extra ? *source.extra : BillExtra();
            // Earlier refunds of the source are kept, and this one is filed under its own id. The
            // change is made on a copy: serverBills stays as the test left it, so another request
            // starts from there again.
            if (!x.rfds)
                x.rfds = IdAmounts();
            x.rfds->set(refundId, v["money"].get<double>());
            source.extra = x;
            Json list = replyWithOneBill ? Json::array({ source.toJson() })
                                         : Json::array({ source.toJson(), refund });
            return apiOk(Json { { "list", list } });
        });
    }

    // The server's own copies of the bills the test stores: the handler runs
    // on the stand-in's thread, where the device's database cannot be read
    // (its replies come back on the test's thread).
    Bill stored(Bill b)
    {
        // Copied for the server first, while b still has its contents; the next line moves them
        // away.
        keep(b);
        return BatchBillsFixture::stored(std::move(b));
    }
    Bill entered(Bill b)
    {
        keep(b);
        return BatchBillsFixture::entered(std::move(b));
    }
    void keep(const Bill &b)
    {
        const std::lock_guard<std::mutex> lock(serverMutex);
        // An insert under a known id replaces the old copy, which lets the table tests store bills
        // 10 and 11 anew in each pass.
        serverBills.insert(b.id, b);
    }
    std::optional<Bill> onServer(qint64 id)
    {
        const std::lock_guard<std::mutex> lock(serverMutex);
        const auto it = serverBills.constFind(id);
        // The bill is handed out by value, so nothing points into the hash once the lock is
        // released.
        return it == serverBills.constEnd() ? std::nullopt : std::optional<Bill>(*it);
    }

    RefundSubmitState newRefund(const Bill &source)
    {
        RefundSubmitState s;
        s.sourceBill = source;
        s.time = 2000;
        return s;
    }

    std::atomic<qint64> nextId = 700000;
    // Atomic because the test sets it on its own thread and the handler reads it on the server's.
    std::atomic<bool> replyWithOneBill = false;
    std::mutex serverMutex;
    QHash<qint64, Bill> serverBills;
};

TEST_F(RefundSubmitStateTest, TheAmountIsTheTypedOneElseWhatIsLeftToRefund)
{
    Bill source = bill(1, Bill::Spend, 100, 1000);
    BillExtra x;
    x.rfds = IdAmounts();
    // Refund 5 already took 30 of the 100, which leaves the 70 used when no amount is typed.
    x.rfds->set(5, 30);
    source.extra = x;
    struct Case {
        const char *text;
        double expected;
    };
    RefundSubmitState s = newRefund(source);
    // Blanks around a number are ignored, and 150 is taken as typed although only 70 is left.
    for (const Case &c : { Case { "", 70 }, Case { " 12.5 ", 12.5 }, Case { "150", 150 } }) {
        s.setAmountText(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(s.getRefundMoney(), c.expected) << c.text;
    }
    EXPECT_EQ(s.amountHint(), QStringLiteral("70.00"));
    // 30 and 70 use up the whole 100, so an empty field now means zero and the save turns it down.
    x.rfds->set(6, 70);
    source.extra = x;
    RefundSubmitState full = newRefund(source);
    EXPECT_DOUBLE_EQ(full.getRefundMoney(), 0);
    EXPECT_EQ(awaitTask(full.save()), RefundSubmitState::SaveOutcome::NoAmount);
}

TEST_F(RefundSubmitStateTest, CurrencyValuesAreAskedForOtherCurrenciesAndDroppedWhenAmountOrAccountChange)
{
    const Asset cny = addAccount(1, 0);
    const Asset usd = addAccount(2, 0, QStringLiteral("USD"));
    RefundSubmitState s = newRefund(bill(1, Bill::Spend, 100, 1000));
    // Without an account there is no second currency, so nothing has to be converted.
    EXPECT_FALSE(s.needsCurrencyValues(QStringLiteral("CNY")));
    s.setAccount(cny);
    EXPECT_FALSE(s.needsCurrencyValues(QStringLiteral("CNY")));
    s.setAccount(usd);
    ASSERT_TRUE(s.needsCurrencyValues(QStringLiteral("CNY")));
    const CurrencyValues start = s.currencyValuesForDialog(QStringLiteral("CNY"));
    EXPECT_EQ(start.srcSymbol.value_or(QString()), QStringLiteral("CNY"));
    EXPECT_EQ(start.targetSymbol.value_or(QString()), QStringLiteral("USD"));
    // The dialog starts from the whole 100, since no amount was typed and nothing was refunded
    // before.
    EXPECT_DOUBLE_EQ(start.srcValue, 100);

    CurrencyValues done = start;
    done.srcValue = 72;
    done.targetValue = 10;
    done.baseValue = 72;
    s.setCurrencyValues(done);
    // Accepting the values also rewrites the amount: the 72 on the source side becomes the text.
    EXPECT_EQ(s.amountText(), QStringLiteral("72.00"));
    EXPECT_FALSE(s.needsCurrencyValues(QStringLiteral("CNY")));
    EXPECT_EQ(s.requestValues()["currency"],
        Json::parse(R"({"ss":"CNY","sv":72.0,"ts":"USD","tv":10.0,"bs":"CNY","bv":72.0})"));

    // A new amount would be sent with values converted from the old one.
    s.setAmountText(QStringLiteral("80"));
    EXPECT_TRUE(s.needsCurrencyValues(QStringLiteral("CNY")));
    s.setCurrencyValues(done);
    // The account is back in the base currency, so the values must leave both the state and the
    // request.
    s.setAccount(cny);
    EXPECT_FALSE(s.currencyValues().has_value());
    EXPECT_FALSE(s.requestValues().contains("currency"));
}

TEST_F(RefundSubmitStateTest, TheRequestCarriesItsKeysInOrder)
{
    const Asset a = addAccount(1, 0);
    RefundSubmitState s = newRefund(bill(1, Bill::Spend, 100, 1000));
    s.setAccount(a);
    s.remark = QStringLiteral(" back ");
    Tag t;
    t.id = QStringLiteral("t9");
    s.tags = QList<Tag> { t };
    // The dumped text is compared, not the parsed value, so the order of the keys counts. The
    // remark is trimmed, and images is sent as null when there are none.
    EXPECT_EQ(s.requestValues().dump(),
        R"({"money":100.0,"time":2000,"remark":"back","assetid":1,"images":null,"tags":["t9"]})");
    s.tags = QList<Tag>();
    s.remark.reset();
    // A missing remark and an empty tag list drop their keys altogether, while images keeps its
    // null.
    EXPECT_EQ(s.requestValues().dump(), R"({"money":100.0,"time":2000,"assetid":1,"images":null})");
}

TEST_F(RefundSubmitStateTest, ANewRefundRaisesItsAccountAndAnnouncesTheRefund)
{
    addAccount(1, 1000);
    const Asset back = addAccount(2, 0);
    Bill source = entered(bill(10, Bill::Spend, 100, 1000, 1));
    // entered() books the bill on its account, 1000 - 100 = 900; stored() only writes the row and
    // leaves the balance alone.
    ASSERT_DOUBLE_EQ(balance(1), 900);
    RefundSubmitState s = newRefund(source);
    s.setAccount(back);
    s.setAmountText(QStringLiteral("30"));
    QStringList events;
    std::vector<EventListener> held;
    for (const char *name :
        { "asset.detail_change_single", "asset.refresh_local", "bill.add", "bill.main_refresh_local" }) {
        const QString n = QString::fromLatin1(name);
        // The name is captured by value because n ends with each pass, while the listener stays
        // on.
        held.push_back(EventBus::instance().addListener(n, [&events, n](const QVariant &) { events << n; }));
    }
    ASSERT_EQ(awaitTask(s.save()), RefundSubmitState::SaveOutcome::Saved);
    const char *names[]
        = { "asset.detail_change_single", "asset.refresh_local", "bill.add", "bill.main_refresh_local" };
    // Handles and names are matched by index, so both lists must keep the same order. The bus
    // outlives the test and the listeners write to a local list, so they have to come off here.
    for (size_t i = 0; i < held.size(); ++i)
        EventBus::instance().removeListener(QString::fromLatin1(names[i]), held[i]);
    EXPECT_DOUBLE_EQ(balance(2), 30);
    // The money goes to the chosen account; the one that paid for the source stays at 900.
    EXPECT_DOUBLE_EQ(balance(1), 900);
    // Comparing whole lists checks the order of the events and that none comes twice.
    EXPECT_EQ(events,
        (QStringList {
            "asset.detail_change_single", "asset.refresh_local", "bill.add", "bill.main_refresh_local" }));
    EXPECT_EQ(last("bill/refund2").formField(QStringLiteral("did")), QStringLiteral("10"));
    EXPECT_EQ(row(10)->getTotalRefundMoney(), 30);
}

TEST_F(RefundSubmitStateTest, AnEditMovesTheAmountBetweenAccounts)
{
    struct Case {
        const char *name;
        qint64 oldAccount;
        qint64 newAccount; // -1: none
        double newAmount;
        double a;
        double b;
    };
    // Old amount out, new amount in: moving gives 100 - 40 = 60 and 0 + 50 = 50, staying gives 100
    // - 40 + 50 = 110, and without an account both balances stay put.
    const Case cases[] = {
        { "A (40) to B (50)", 1, 2, 50, 60, 50 },
        { "A stays, 40 to 50", 1, 1, 50, 110, 0 },
        { "no account", -1, -1, 50, 100, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        addAccount(1, 100);
        addAccount(2, 0);
        Bill source = stored(bill(10, Bill::Spend, 100, 1000));
        Bill old = bill(11, Bill::Refund, 40, 2000, c.oldAccount);
        BillExtra fx;
        fx.refundsid = 10;
        old.extra = fx;
        stored(old);
        RefundSubmitState s;
        // Setting refundBill is what turns the save into an edit.
        s.refundBill = old;
        s.sourceBill = source;
        s.time = 2000;
        // With -1 the account stays unset; there is no row to look up and dereference.
        if (c.newAccount > 0)
            s.setAccount(*awaitTask(AssetDao().findById(QVariant(c.newAccount))));
        s.setAmountText(QString::number(c.newAmount));
        ASSERT_EQ(awaitTask(s.save()), RefundSubmitState::SaveOutcome::Saved);
        EXPECT_DOUBLE_EQ(balance(1), c.a);
        EXPECT_DOUBLE_EQ(balance(2), c.b);
        // The refund's id goes along, so the server changes bill 11 and does not make a second
        // refund.
        EXPECT_EQ(parseJsonOrDiscarded(last("bill/refund2").formField(QStringLiteral("v")))["billid"], 11);
    }
}

TEST_F(RefundSubmitStateTest, OpeningChecksTheSignInTheOwnerAndTheType)
{
    Bill spend = bill(1, Bill::Spend, 1, 1);
    // An empty result means the page may open; a value means it is refused.
    EXPECT_EQ(RefundSubmitState::refuseNewRefund(spend), std::nullopt);
    Bill income = bill(2, Bill::Income, 1, 1);
    EXPECT_TRUE(RefundSubmitState::refuseNewRefund(income).has_value());
    EXPECT_TRUE(RefundSubmitState::refuseEditRefund(spend).has_value());
    EXPECT_EQ(RefundSubmitState::refuseEditRefund(bill(3, Bill::Refund, 1, 1)), std::nullopt);
    signOutLocally();
    // The same bill passed a moment ago, so the sign-in alone makes the difference.
    EXPECT_TRUE(RefundSubmitState::refuseNewRefund(spend).has_value());
    RefundSubmitState s = newRefund(spend);
    // save() checks the sign-in again by itself, and does so before anything is sent.
    EXPECT_EQ(awaitTask(s.save()), RefundSubmitState::SaveOutcome::NotSignedIn);
    EXPECT_TRUE(server.requestsTo("/bill/refund2").isEmpty());
}

TEST_F(RefundSubmitStateTest, AReplyWithOneBillIsStoredButAnnouncesNoNewBill)
{
    // The reply now holds the source and leaves the refund out, which still counts as saved.
    replyWithOneBill = true;
    Bill source = stored(bill(10, Bill::Spend, 100, 1000));
    int adds = 0;
    auto h = EventBus::instance().addListener(QStringLiteral("bill.add"), [&](const QVariant &) { ++adds; });
    RefundSubmitState s = newRefund(source);
    ASSERT_EQ(awaitTask(s.save()), RefundSubmitState::SaveOutcome::Saved);
    EventBus::instance().removeListener(QStringLiteral("bill.add"), h);
    EXPECT_EQ(adds, 0);
}

// A refund into a USD account: 100 CNY of the source came back as 720 there.
CurrencyValues usdBack(double tv)
{
    CurrencyValues v;
    v.srcSymbol = QStringLiteral("CNY");
    v.srcValue = 100;
    v.targetSymbol = QStringLiteral("USD");
    v.targetValue = tv;
    v.baseSymbol = QStringLiteral("CNY");
    v.baseValue = 100;
    return v;
}

TEST_F(RefundSubmitStateTest, EditingARefundInAnotherCurrencyTakesTheOldAmountBackInThatCurrency)
{
    struct Case {
        const char *name;
        double storedTv; // the refund's target amount as stored when saving
        double usdBefore; // the USD account as stored when saving
        qint64 newAccount;
        double newTv; // with the USD account
        double usd;
        double cny;
    };
    // The amount taken back is the stored target amount, in the account's own currency: 720 - 720
    // + 700 = 700. Moving to the CNY account leaves 720 - 720 = 0 and adds 100 there. In the stale
    // case 700 - 700 + 700 = 700, whereas taking back the page's 720 would give 680.
    const Case cases[] = {
        { "re-saved unchanged", 720, 720, 2, 720, 720, 0 },
        { "a new target amount", 720, 720, 2, 700, 700, 0 },
        { "moved to the CNY account", 720, 720, 1, 0, 0, 100 },
        // The page opened on 720; a sync changed the refund to 700 meanwhile.
        { "the page's copy is stale", 700, 700, 2, 700, 700, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        addAccount(1, 0);
        addAccount(2, c.usdBefore, QStringLiteral("USD"));
        Bill source = stored(bill(10, Bill::Spend, 100, 1000));
        Bill old = bill(11, Bill::Refund, 100, 2000, 2);
        BillExtra fx;
        fx.refundsid = 10;
        const CurrencyValues opened = usdBack(720);
        fx.curr = CurrencyValues::toCurrencyExtra(&opened);
        old.extra = fx;
        // The database gets now and the state gets old; they differ only when the case has a
        // stored amount other than 720.
        Bill now = old;
        now.extra->curr->targetValue = c.storedTv;
        stored(now);
        RefundSubmitState s;
        s.refundBill = old; // what the page was opened with
        s.sourceBill = source;
        s.time = 2000;
        s.setAccount(*awaitTask(AssetDao().findById(QVariant(c.newAccount))));
        s.setAmountText(QStringLiteral("100"));
        // Set last, because changing the account or the amount drops the currency values.
        if (c.newAccount == 2)
            s.setCurrencyValues(usdBack(c.newTv));
        ASSERT_EQ(awaitTask(s.save()), RefundSubmitState::SaveOutcome::Saved);
        EXPECT_DOUBLE_EQ(balance(2), c.usd);
        EXPECT_DOUBLE_EQ(balance(1), c.cny);
    }
}

TEST_F(RefundSubmitStateTest, WhatTheServerAcceptedIsStoredAfterThePageWentAway)
{
    addAccount(1, 0);
    const Asset back = addAccount(2, 0);
    Bill source = stored(bill(10, Bill::Spend, 100, 1000));
    // Held by pointer so that it can be destroyed in the middle of the save.
    auto s = std::make_unique<RefundSubmitState>(newRefund(source));
    s->setAccount(back);
    s->setAmountText(QStringLiteral("30"));
    server.setFault("/bill/refund2", PeerFault::Delay, 1, 300);
    auto saving = s->save();
    // The state may go only after the request has reached the server; any earlier and the test
    // would not cover a reply on its way.
    ASSERT_TRUE(pumpUntil([&] { return !server.requestsTo("/bill/refund2").isEmpty(); }));
    s.reset(); // the page closed while the reply was on its way
    // The rest of the save runs without the state, so it may use only what it took over before.
    EXPECT_EQ(awaitTask(std::move(saving)), RefundSubmitState::SaveOutcome::Saved);
    EXPECT_DOUBLE_EQ(balance(2), 30);
    EXPECT_EQ(row(10)->getTotalRefundMoney(), 30);
}

TEST_F(RefundSubmitStateTest, ALocalFailureAfterTheServersSuccessSaysSoAndForcesASync)
{
    const Asset back = addAccount(2, 0);
    // Stored before the trigger is made, which would refuse this insert too.
    Bill source = stored(bill(10, Bill::Spend, 100, 1000));
    QStringList shown;
    setToastSink([&](const ToastRequest &r) { shown << r.text; });
    // Every insert into user_bill now fails, so the error strikes after the server has accepted
    // the refund.
    awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
        c.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON user_bill BEGIN "
                                 "SELECT RAISE(ABORT, 'disk full'); END"));
    }));
    RefundSubmitState s = newRefund(source);
    s.setAccount(back);
    s.setAmountText(QStringLiteral("30"));
    // Counted beforehand, so that pulls from the set-up are not taken for the one the failure
    // causes.
    const auto pullsBefore = server.requestsTo("/syncv2/pull").size();
    EXPECT_EQ(awaitTask(s.save()), RefundSubmitState::SaveOutcome::LocalFailed);
    // The sink writes to a local list and must be taken off before that list goes away.
    setToastSink({});
    EXPECT_EQ(shown, QStringList { S::write_saved_not_stored() });
    // The balance is undone together with the bills, since a refund without its row would leave
    // the account wrong.
    EXPECT_DOUBLE_EQ(balance(2), 0);
    EXPECT_FALSE(row(10)->extra && row(10)->extra->rfds) << "the transaction left nothing half-written";
    // save() does not wait for this pull, so the test keeps handling events until it shows up.
    EXPECT_TRUE(pumpUntil([&] { return server.requestsTo("/syncv2/pull").size() > pullsBefore; }));
}

} // namespace
