/*
 * Runs the presenters for debts, loans, balance adjustments and account deletion against a local
 * database and a scripted server. A test stores its starting rows with put, calls a presenter and
 * reads the rows back with stored and billsOf. Openings and adjustments go through the
 * asset/submit handler installed in SetUp, while repayments and additions are booked locally and
 * then pushed, mostly through a stub. The recurring rule is that stored balances change exactly
 * once, whatever fails, is retried or closes halfway. Debts are negative and loans positive.
 */
#include "common/records/record_services.h"
#include "core/asset/asset_delete_store.h"
#include "core/asset/asset_form.h"
#include "core/debt/debt_act_presenters.h"
#include "core/eventbus/event_bus.h"
#include "core/startup/service_wiring.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "support/presenter_fixture.h"

#include <gtest/gtest.h>

namespace {

// The server side of "asset/submit" as the client relies on it: a new debt
// or loan comes back with the bill of its act, an account sent with
// adjustment parameters with the adjustment bill of the difference.
class DebtActTest : public PresenterFixture {
protected:
    // The base fixture must be set up first, since the handler is added to its peer.
    void SetUp() override
    {
        PresenterFixture::SetUp();
        // The shipped wiring: bill ids and texts as the app makes them.
        ServiceWiring::install();
        peer->addOperation("asset/submit", [this](const PeerRequest &r, const QString &) {
            Json v = parseJsonOrDiscarded(r.formField(QStringLiteral("v")));
            // Counted on arrival, so the tests can tell a retry that is sent again from one that
            // reuses the accepted reply.
            ++submits;
            // An id of 0 or less marks a new account. It takes its id before the bill does, so
            // after an opening the bill's id is nextId - 1.
            if (v.value("id", qint64(-1)) <= 0)
                v["id"] = nextId++;
            Json data { { "asset", v } };
            const Json extra = parseJsonOrDiscarded(r.formField(QStringLiteral("extra")));
            // Only an opening carries "images"; an edit sends the book alone.
            if (v.value("type", 0) == 5 && extra.is_object() && extra.contains("images")
                && v["loan"].is_object()) {
                const double m = v["loan"]["money"].get<double>();
                const bool debt = v.value("stype", 0) == 51;
                // The sign lives in the type and the bill's money is positive: a debt of -50
                // becomes type 6 with 50, a loan type 7.
                Json bill { { "id", nextId++ }, { "userid", uid.toStdString() }, { "type", debt ? 6 : 7 },
                    { "money", m < 0 ? -m : m }, { "time", 1700000000 }, { "status", 1 },
                    { "bookid", extra["bookid"] }, { "assetid", v["id"] } };
                // Borrowed money flows into the account, so a debt names it as the target; lent
                // money comes out of it, so a loan names it as the source.
                if (extra.contains("accountId"))
                    bill[debt ? "targetid" : "fromid"] = extra["accountId"];
                data["bill"] = bill;
            }
            const QString diff = r.formField(QStringLiteral("diffparams"));
            if (!diff.isEmpty()) {
                const Json d = parseJsonOrDiscarded(diff);
                // The request carries just the new balance, so the test has to say through
                // storedMoney what it was before.
                const double before = storedMoney;
                const double after = v["money"].get<double>();
                data["bill"] = Json { { "id", nextId++ }, { "userid", uid.toStdString() },
                    { "type", after > before ? 1 : 0 }, { "money", std::abs(after - before) },
                    { "time", 1700000000 }, { "status", 1 }, { "bookid", 1 }, { "assetid", v["id"] },
                    { "cateid", d["cateid"] } };
            }
            return apiOk(data);
        });
    }

    void TearDown() override
    {
        // The services are reset before the base fixture goes, undoing what SetUp wired in the
        // reverse order.
        RecordServices::reset();
        PresenterFixture::TearDown();
    }

    Asset account(qint64 id, double money, int type = Asset::typeCommon)
    {
        Asset a(uid);
        a.assetId = id;
        a.name = QStringLiteral("acc%1").arg(id);
        a.type = type;
        a.money = money;
        a.icon = QString();
        return a;
    }
    // money is the open balance, principal the sum borrowed or lent and totalpay what has been
    // paid back. They are set separately so that a test can start from a partly repaid debt such
    // as -400 open of -500 with 100 paid.
    Asset debt(qint64 id, int stype, double money, double principal, double totalpay)
    {
        Asset a = account(id, money, Asset::typeDebtLoan);
        a.stype = stype;
        a.name = stype == Asset::stypeDebt ? QStringLiteral("Bob") : QStringLiteral("Ann");
        LoanInfo loan;
        loan.money = principal;
        loan.totalpay = totalpay;
        loan.startdate = QStringLiteral("2024-01-02");
        a.loanInfo = loan;
        return a;
    }
    // ASSERT_TRUE returns only from this helper, so after a failed write the test itself goes on.
    void put(const Asset &a) { ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(a))); }
    // A missing row is reported as a failure and read as an empty Asset, so that callers can still
    // look at its fields.
    Asset stored(qint64 id)
    {
        auto a = awaitTask(AssetDao().findById(QVariant(id)));
        EXPECT_TRUE(a) << id;
        return a.value_or(Asset());
    }
    QList<Bill> billsOf(qint64 assetId) { return awaitTask(BillDao().listByAsset(uid, assetId, -1, -1)); }
    Book book()
    {
        Book b(3, uid);
        b.name = QStringLiteral("Home");
        return b;
    }

    qint64 nextId = 900;
    int submits = 0;
    // The balance that the handler takes as the one before an adjustment; it must match the row
    // the test has put.
    double storedMoney = 0;
};

// Stands in for the push to the server. The outcomes are used up in order and later calls succeed,
// so { false, true } means one failure and then success. The queue is shared, so copies of the
// function draw on the same one. calls must outlive the presenter that holds it.
DebtPush pushes(std::vector<bool> outcomes, int *calls)
{
    auto left = std::make_shared<std::vector<bool>>(std::move(outcomes));
    return [left, calls]() -> QCoro::Task<bool> {
        ++*calls;
        bool ok = true;
        if (!left->empty()) {
            ok = left->front();
            left->erase(left->begin());
        }
        co_return ok;
    };
}

TEST(DebtOverpaySplit, PrincipalIsTheSmallerAmountAndOverpayTheRest)
{
    // Signs are dropped, so -300 against -1000 gives a principal of 300. An exact payment has no
    // overpay at all rather than one of 0, and 900.5 against 700 leaves 200.5 over.
    struct Case {
        double paid, remaining, principal;
        std::optional<double> overpay;
    } cases[] = {
        { 300, 1000, 300, std::nullopt },
        { 1000, 1000, 1000, std::nullopt },
        { 900.5, 700, 700, 200.5 },
        { -300, -1000, 300, std::nullopt },
        { 0.3, 0.1, 0.1, 0.2 },
    };
    for (const Case &c : cases) {
        const PayDebtOverpaySplit s = splitPayDebtOverpay(c.paid, c.remaining);
        EXPECT_DOUBLE_EQ(s.principal, c.principal) << c.paid << " " << c.remaining;
        // Presence is compared first; the values are read only when both sides have one.
        EXPECT_EQ(s.overpay.has_value(), c.overpay.has_value()) << c.paid;
        if (s.overpay && c.overpay) {
            EXPECT_DOUBLE_EQ(*s.overpay, *c.overpay) << c.paid;
        }
    }
}

TEST_F(DebtActTest, OpeningADebtOrLoanMovesTheChosenAccountsStoredBalance)
{
    // The stored account starts at 5000.10, so 1000 borrowed makes 6000.10 and 250.5 lent makes
    // 4749.60.
    struct Case {
        const char *what;
        int stype;
        double amount;
        bool withAccount;
        double accountAfter;
    } cases[] = {
        { "debt of 1000 into an account", Asset::stypeDebt, 1000, true, 6000.10 },
        { "loan of 250.5 out of an account", Asset::stypeLoan, 250.5, true, 4749.60 },
        { "debt without an account", Asset::stypeDebt, 80, false, 5000.10 },
    };
    for (const Case &c : cases) {
        put(account(10, 5000.10));
        // The chooser's copy is stale: the stored row is what changes.
        Asset chosen = account(10, 12);
        Asset record(uid);
        record.type = Asset::typeDebtLoan;
        record.stype = c.stype;
        record.name = QStringLiteral("Bob");
        // The same signed amount goes into the balance and the principal, since nothing of a new
        // debt has been paid back.
        const double signedAmount = c.stype == Asset::stypeDebt ? -c.amount : c.amount;
        record.money = signedAmount;
        LoanInfo loan;
        loan.money = signedAmount;
        loan.startdate = QStringLiteral("2024-05-01");
        record.loanInfo = loan;
        Json params { { "bookid", 3 } };
        if (c.withAccount)
            params["accountId"] = 10;
        // The handler recognises an opening by the presence of this key, so without it no bill
        // would come back.
        params["images"] = "null";
        std::optional<Bill> added;
        // The lambda writes to a local of this loop pass, so it is removed before the pass ends.
        auto listener = eventBus().addListener(
            QStringLiteral("bill.add"), [&](const QVariant &v) { added = v.value<Bill>(); });
        SubmitLoanPresenterImpl presenter;
        const Done done = awaitTask(presenter.submit(
            book(), record, params, c.withAccount ? std::optional<Asset>(chosen) : std::nullopt));
        eventBus().removeListener(QStringLiteral("bill.add"), listener);
        ASSERT_TRUE(done) << c.what;
        EXPECT_DOUBLE_EQ(stored(10).money, c.accountAfter) << c.what;
        ASSERT_TRUE(added) << c.what;
        EXPECT_DOUBLE_EQ(added->money, c.amount) << c.what;
        // The server's reply has only the book's id; the name is filled in from the book passed to
        // submit.
        EXPECT_EQ(added->bookName, std::optional<QString>(QStringLiteral("Home"))) << c.what;
        // The id was given out by the server, so the new account is found through its bill.
        const Asset opened = stored(added->assetid);
        EXPECT_DOUBLE_EQ(opened.money, signedAmount) << c.what;
        EXPECT_DOUBLE_EQ(opened.loanInfo->money.value_or(0), signedAmount) << c.what;
    }
}

TEST_F(DebtActTest, AnAcceptedOpeningIsNotSentAgainWhenItsLocalWriteIsRetried)
{
    put(account(10, 100));
    Asset record(uid);
    record.type = Asset::typeDebtLoan;
    record.stype = Asset::stypeDebt;
    record.name = QStringLiteral("Bob");
    record.money = -50;
    LoanInfo loan;
    loan.money = -50;
    record.loanInfo = loan;
    const Json params { { "bookid", 3 }, { "accountId", 10 }, { "images", "null" } };
    // The bill table is gone: the server accepts, the local write fails.
    awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
        c.execute(QStringLiteral("ALTER TABLE user_bill RENAME TO user_bill_away"));
    }));
    SubmitLoanPresenterImpl presenter;
    EXPECT_FALSE(awaitTask(presenter.submit(book(), record, params, account(10, 100))));
    // The reply is kept because the server already has the debt; sending it again would open a
    // second one.
    EXPECT_TRUE(presenter.holdsAcceptedReply());
    // The account must not move without its bill: a failed local write leaves both as they were.
    EXPECT_DOUBLE_EQ(stored(10).money, 100);
    awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
        c.execute(QStringLiteral("ALTER TABLE user_bill_away RENAME TO user_bill"));
    }));
    EXPECT_TRUE(awaitTask(presenter.submit(book(), record, params, account(10, 100))));
    // The second submit stored the kept reply: still one request, and 100 + 50 in the account.
    EXPECT_EQ(submits, 1);
    EXPECT_DOUBLE_EQ(stored(10).money, 150);
}

TEST_F(DebtActTest, ARetriedOpeningAfterTheForcedSyncBroughtItChangesNoBalanceTwice)
{
    put(account(10, 100));
    Asset record(uid);
    record.type = Asset::typeDebtLoan;
    record.stype = Asset::stypeDebt;
    record.name = QStringLiteral("Bob");
    record.money = -50;
    record.loanInfo = LoanInfo();
    record.loanInfo->money = -50;
    const Json params { { "bookid", 3 }, { "accountId", 10 }, { "images", "null" } };
    // The table stays in place and refuses writes through triggers, which are dropped by name
    // further down.
    failWritesOn(QStringLiteral("user_bill"));
    SubmitLoanPresenterImpl presenter;
    EXPECT_FALSE(awaitTask(presenter.submit(book(), record, params, account(10, 100))));
    ASSERT_TRUE(presenter.holdsAcceptedReply());
    // The failed local write also asks for a sync, which is what may bring the same bill in by
    // another way before the user tries again.
    EXPECT_TRUE(pumpUntil([this] { return syncForced(); }, 3000));
    awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
        for (const char *op : { "INSERT", "UPDATE", "DELETE" })
            c.execute(QStringLiteral("DROP TRIGGER refuse_user_bill_%1").arg(QString::fromLatin1(op)));
    }));
    // What the sync brought: the server's bill and the balance it made.
    Bill pulled = Bill::newInstance(uid, Bill::DebtBorrow, QString(), 1700000000, 50);
    // The sync has to bring the very bill of the kept reply, so it takes the id the handler gave
    // out last.
    pulled.id = nextId - 1;
    ASSERT_TRUE(awaitTask(BillDao().insertOrReplace(pulled)));
    put(account(10, 150));
    EXPECT_TRUE(awaitTask(presenter.submit(book(), record, params, account(10, 100))));
    EXPECT_EQ(submits, 1);
    // The bill is already there, so the retry must leave the balance alone; applying it again
    // would give 200.
    EXPECT_DOUBLE_EQ(stored(10).money, 150);
}

TEST_F(DebtActTest, AddingAndRepayingChangeBalancesToTheCent)
{
    // Adding moves the balance and the principal together: -400 and -500 become -600 and -700 with
    // 200 more. Repaying moves the balance and totalpay and leaves the principal. Interest touches
    // the money account alone, so 1000 plus 200 takes 50 down to -1150 while the debt ends at 0.
    struct Case {
        const char *what;
        Asset current;
        bool withAccount;
        int type; // 6/7 add, 9/4 repay
        double amount;
        double interest;
        double currentAfter;
        double principalAfter;
        double totalpayAfter;
        double accountAfter;
        std::vector<std::pair<int, double>> bills; // type, money
    };
    const Case cases[] = {
        { "add 200 to a debt", debt(20, 51, -400, -500, 100), true, Bill::DebtBorrow, 200, 0, -600, -700, 100,
            250, { { 6, 200 } } },
        { "lend 300 more without an account", debt(20, 52, 500, 500, 0), false, Bill::DebtLend, 300, 0, 800,
            800, 0, 50, { { 7, 300 } } },
        { "repay 1200 of 1000 with the overpay as interest", debt(20, 51, -1000, -1000, 0), true,
            Bill::DebtRepay, 1000, 200, 0, -1000, 1000, -1150, { { 9, 1000 }, { 10, 200 } } },
        { "collect 0.1 plus 0.2 interest", debt(20, 52, 0.1, 0.1, 0), true, Bill::DebtReceive, 0.1, 0.2, 0,
            0.1, 0.1, 50.3, { { 4, 0.1 }, { 11, 0.2 } } },
        { "interest alone on a loan", debt(20, 52, 300, 300, 0), true, Bill::DebtReceive, 0, 50, 300, 300, 0,
            100, { { 11, 50 } } },
    };
    for (const Case &c : cases) {
        // Bills of the last case would otherwise be counted in with this one, since the debt keeps
        // the id 20.
        awaitTask(DBProvider::db().run<void>(
            [](SqlConnection &db) { db.remove(QStringLiteral("user_bill"), QString(), {}); }));
        put(c.current);
        put(account(10, 50));
        int calls = 0;
        // Starts as a failure, so a branch that assigned nothing could not pass.
        Done done = Failure {};
        if (c.type == Bill::DebtBorrow || c.type == Bill::DebtLend) {
            AppendDebtPresenterImpl p(nullptr, pushes({ true }, &calls));
            // The account is handed over with a balance of 0 while 50 is stored; the expected sums
            // start from 50, so the stored row has to be the one changed.
            done = awaitTask(p.saveAppendBill(book(), c.current,
                c.withAccount ? std::optional<Asset>(account(10, 0)) : std::nullopt, c.type, QString(),
                c.amount, 1700000100, std::nullopt));
        } else {
            PayDebtPresenterImpl p(nullptr, pushes({ true }, &calls));
            done = awaitTask(p.savePayBill(book(), c.current,
                c.withAccount ? std::optional<Asset>(account(10, 0)) : std::nullopt, c.type, QString(),
                c.amount, c.interest, 1700000100, std::nullopt));
        }
        ASSERT_TRUE(done) << c.what;
        const Asset cur = stored(20);
        EXPECT_DOUBLE_EQ(cur.money, c.currentAfter) << c.what;
        EXPECT_DOUBLE_EQ(cur.loanInfo->money.value_or(0), c.principalAfter) << c.what;
        EXPECT_DOUBLE_EQ(cur.loanInfo->totalpay.value_or(0), c.totalpayAfter) << c.what;
        EXPECT_DOUBLE_EQ(stored(10).money, c.accountAfter) << c.what;
        QList<Bill> bills = billsOf(20);
        // Principal and interest are told apart by time, the interest being booked one second
        // later, so sorting puts them in the order of the table.
        std::sort(bills.begin(), bills.end(), [](const Bill &a, const Bill &b) { return a.time < b.time; });
        ASSERT_EQ(bills.size(), qsizetype(c.bills.size())) << c.what;
        for (size_t i = 0; i < c.bills.size(); ++i) {
            EXPECT_EQ(bills[i].type, c.bills[i].first) << c.what;
            EXPECT_DOUBLE_EQ(bills[i].money, c.bills[i].second) << c.what;
            EXPECT_EQ(bills[i].bookId, 3) << c.what;
            // The stub does not touch the table, so this is the state the presenter wrote: changed
            // and still to be synced.
            EXPECT_EQ(bills[i].status, Bill::StatusChanged) << c.what;
        }
        if (c.bills.size() == 2) {
            EXPECT_EQ(bills[1].time, bills[0].time + 1) << c.what;
        }
        if (!c.withAccount) {
            // Without an account, the name of the debt or loan takes the place of the source and
            // the target stays empty.
            EXPECT_EQ(bills[0].fromact, std::optional<QString>(c.current.name)) << c.what;
            EXPECT_FALSE(bills[0].targetact) << c.what;
        }
    }
}

TEST_F(DebtActTest, EditingABorrowingMovesOnlyTheDifference)
{
    // The debt goes from -500 to -800 in both cases. On the same account only the extra 300 is
    // added, 1000 to 1300. When the account changes, the old one gives back its 500 and the new
    // one receives the full 800.
    struct Case {
        const char *what;
        qint64 newAccount;
        double a10After, a11After;
    } cases[] = {
        { "500 into 800 on the same account", 10, 1300, 0 },
        { "moved from account 10 to 11", 11, 500, 800 },
    };
    for (const Case &c : cases) {
        put(debt(20, 51, -500, -500, 0));
        put(account(10, 1000));
        put(account(11, 0));
        Bill bill = Bill::newInstance(uid, Bill::DebtBorrow, QString(), 1700000000, 500);
        bill.assetid = 20;
        bill.targetid = 10;
        // A book other than the one book() returns, to show that an edit leaves the bill in its
        // own book.
        bill.bookId = 8;
        ASSERT_TRUE(awaitTask(BillDao().insertOrReplace(bill)));
        int calls = 0;
        AppendDebtPresenterImpl p(nullptr, pushes({ true }, &calls));
        Book own(8, uid);
        own.name = QStringLiteral("Trip");
        ASSERT_TRUE(awaitTask(p.saveEditBill(
            own, bill, stored(20), stored(c.newAccount), QStringLiteral("r"), 800, 1700000000, std::nullopt)))
            << c.what;
        EXPECT_DOUBLE_EQ(stored(10).money, c.a10After) << c.what;
        EXPECT_DOUBLE_EQ(stored(11).money, c.a11After) << c.what;
        EXPECT_DOUBLE_EQ(stored(20).loanInfo->money.value_or(0), -800) << c.what;
        EXPECT_DOUBLE_EQ(stored(20).money, -800) << c.what;
        const auto saved = awaitTask(BillDao().findById(QVariant(bill.id)));
        ASSERT_TRUE(saved) << c.what;
        // The edit has to rewrite the same row; a new id would leave the old bill standing beside
        // it.
        EXPECT_EQ(saved->id, bill.id) << c.what;
        EXPECT_EQ(saved->bookId, 8) << c.what;
        EXPECT_DOUBLE_EQ(saved->money, 800) << c.what;
    }
}

TEST_F(DebtActTest, AfterAFailedPushARetryPushesAgainWithoutBookingTwice)
{
    put(debt(20, 51, -1000, -1000, 0));
    put(account(10, 5000));
    int calls = 0;
    int detailEvents = 0;
    auto listener = eventBus().addListener(
        QStringLiteral("asset.detail_change_single"), [&](const QVariant &) { ++detailEvents; });
    // The same presenter is used for both attempts, since it holds the knowledge that the act is
    // already stored.
    PayDebtPresenterImpl p(nullptr, pushes({ false, true }, &calls));
    EXPECT_FALSE(awaitTask(p.savePayBill(
        book(), stored(20), stored(10), Bill::DebtRepay, QString(), 400, 0, 1700000100, std::nullopt)));
    EXPECT_TRUE(p.actStored());
    // Stored is announced, pushed or not: the lists show what the table holds.
    EXPECT_EQ(detailEvents, 1);
    EXPECT_DOUBLE_EQ(stored(10).money, 4600);
    // The assets are read afresh and already include the payment, 4600 and -600. Booking it again
    // would show as 4200 and -200.
    EXPECT_TRUE(awaitTask(p.savePayBill(
        book(), stored(20), stored(10), Bill::DebtRepay, QString(), 400, 0, 1700000100, std::nullopt)));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(billsOf(20).size(), 1);
    EXPECT_DOUBLE_EQ(stored(10).money, 4600);
    EXPECT_DOUBLE_EQ(stored(20).money, -600);
    // The retry announces once more, although the balances have not moved.
    EXPECT_EQ(detailEvents, 2);
    eventBus().removeListener(QStringLiteral("asset.detail_change_single"), listener);
}

// After a failed push the page stays open; what the user changes then
// replaces the stored act instead of being dropped or booked a second time.
TEST_F(DebtActTest, ACorrectionAfterAFailedPushReplacesTheStoredAct)
{
    // The expected values are those of the second attempt alone, as if the first had not been
    // made: 400 and then 300 leaves 5000 - 300 = 4700 and -1000 + 300 = -700.
    struct Case {
        const char *what;
        bool pay;
        int type;
        double firstAmount, firstInterest, nextAmount, nextInterest;
        double accountAfter, debtAfter, totalpayAfter;
        int liveBills;
    };
    const Case cases[] = {
        { "repayment lowered", true, Bill::DebtRepay, 400, 0, 300, 0, 4700, -700, 300, 1 },
        { "repayment loses its interest", true, Bill::DebtRepay, 400, 50, 400, 0, 4600, -600, 400, 1 },
        { "repayment gains interest", true, Bill::DebtRepay, 400, 0, 400, 30, 4570, -600, 400, 2 },
        { "borrowing raised", false, Bill::DebtBorrow, 200, 0, 350, 0, 5350, -1350, 0, 1 },
    };
    for (const Case &c : cases) {
        put(debt(20, 51, -1000, -1000, 0));
        put(account(10, 5000));
        // The totals below run over the bills of debt 20, so those of the case before must be
        // gone.
        awaitTask(
            DBProvider::db().run<void>([](SqlConnection &conn) { conn.execute("DELETE FROM user_bill"); }));
        int calls = 0;
        Done done = Failure {};
        if (c.pay) {
            PayDebtPresenterImpl p(nullptr, pushes({ false, true }, &calls));
            EXPECT_FALSE(awaitTask(p.savePayBill(book(), stored(20), stored(10), c.type, QString(),
                c.firstAmount, c.firstInterest, 1700000100, std::nullopt)))
                << c.what;
            // The first act has to be undone before the new amounts are applied. Adding 300 on top
            // of 400 would leave 4300.
            done = awaitTask(p.savePayBill(book(), stored(20), stored(10), c.type, QString(), c.nextAmount,
                c.nextInterest, 1700000100, std::nullopt));
        } else {
            AppendDebtPresenterImpl p(nullptr, pushes({ false, true }, &calls));
            EXPECT_FALSE(awaitTask(p.saveAppendBill(
                book(), stored(20), stored(10), c.type, QString(), c.firstAmount, 1700000100, std::nullopt)))
                << c.what;
            done = awaitTask(p.saveAppendBill(
                book(), stored(20), stored(10), c.type, QString(), c.nextAmount, 1700000100, std::nullopt));
        }
        EXPECT_TRUE(done) << c.what;
        EXPECT_DOUBLE_EQ(stored(10).money, c.accountAfter) << c.what;
        EXPECT_DOUBLE_EQ(stored(20).money, c.debtAfter) << c.what;
        EXPECT_DOUBLE_EQ(stored(20).loanInfo->totalpay.value_or(0), c.totalpayAfter) << c.what;
        int live = 0;
        double sum = 0;
        for (const Bill &b : billsOf(20))
            if (b.status != Bill::StatusDeleted) {
                ++live;
                sum += b.money;
            }
        EXPECT_EQ(live, c.liveBills) << c.what;
        // Catches a bill that kept its first amount even where the number of bills is right.
        EXPECT_DOUBLE_EQ(sum, c.nextAmount + c.nextInterest) << c.what;
    }
}

TEST_F(DebtActTest, TheRealSyncerPushesTheActOrReportsItCouldNot)
{
    put(debt(20, 52, 300, 300, 0));
    put(account(10, 0));
    // Built without a stub, so the push takes the presenter's own route and its result is left
    // open here.
    PayDebtPresenterImpl p;
    const Done done = awaitTask(p.savePayBill(
        book(), stored(20), stored(10), Bill::DebtReceive, QString(), 100, 0, 1700000100, std::nullopt));
    EXPECT_TRUE(p.actStored());
    // Whatever the push answered, the act is stored exactly once.
    EXPECT_EQ(billsOf(20).size(), 1);
    EXPECT_DOUBLE_EQ(stored(10).money, 100);
    EXPECT_DOUBLE_EQ(stored(20).money, 200);
    (void)done;
}

TEST_F(DebtActTest, BalanceAdjustmentStoresTheServersAccountAndBill)
{
    put(account(10, 100));
    // Has to equal the balance just put, because the handler derives the bill from it: 150.25 -
    // 100 = 50.25, an income.
    storedMoney = 100;
    Asset record = stored(10);
    record.money = 150.25;
    AssetDiffParams diff;
    // The category comes back on the server's bill, as the handler copies it from these
    // parameters.
    diff.cateid = 41;
    std::optional<Bill> added;
    auto listener = eventBus().addListener(
        QStringLiteral("bill.add"), [&](const QVariant &v) { added = v.value<Bill>(); });
    AssetSubmitPresenter p;
    ASSERT_TRUE(
        awaitTask(p.submit(record, diff, UserLog::newAssetDiffLog(record.name, 10, true, 100, 150.25))));
    eventBus().removeListener(QStringLiteral("bill.add"), listener);
    EXPECT_DOUBLE_EQ(stored(10).money, 150.25);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->type, Bill::Income);
    EXPECT_DOUBLE_EQ(added->money, 50.25);
    // The bill is stored once, although it is both returned by the server and announced on the
    // bus.
    EXPECT_EQ(billsOf(10).size(), 1);
}

// The form or the details page closes while the server's answer is on its
// way: what the server accepted is stored and announced all the same.
TEST_F(DebtActTest, AccountWritesAreStoredWhenTheirPageClosesFirst)
{
    // The three kinds of write share the steps around them: delay the answer, start the write,
    // close the page, then look at the table.
    enum class Act { Open, Adjust, Delete };
    struct Case {
        const char *what;
        Act act;
        const char *path;
        const char *event;
    } cases[] = {
        { "opening a debt", Act::Open, "/asset/submit", "asset.submit" },
        { "a balance adjustment", Act::Adjust, "/asset/submit", "asset.submit" },
        { "deleting an account", Act::Delete, "/asset/delete", "asset.delete" },
    };
    for (const Case &c : cases) {
        put(account(10, 100));
        storedMoney = 100;
        int announced = 0;
        const QString event = QString::fromLatin1(c.event);
        auto listener = eventBus().addListener(event, [&](const QVariant &) { ++announced; });
        // Two cases use the same path. Without clearing, the request of the earlier one would end
        // the wait below at once.
        server.clearLog();
        // The delay must be set before the write starts, and it holds back one answer so that the
        // page can close in between.
        server.setFault(c.path, PeerFault::Delay, 1, 300);
        std::unique_ptr<Presenter> page;
        // Kept outside the branches so that the write outlives the page that started it.
        std::optional<QCoro::Task<Done>> write;
        const int before = submits;
        if (c.act == Act::Open) {
            Asset record(uid);
            record.type = Asset::typeDebtLoan;
            record.stype = Asset::stypeDebt;
            record.name = QStringLiteral("Bob");
            record.money = -50;
            record.loanInfo = LoanInfo();
            record.loanInfo->money = -50;
            auto *p = new SubmitLoanPresenterImpl;
            // page takes ownership, while the typed pointer is only used to start the write.
            page.reset(p);
            write = p->submit(book(), record,
                Json { { "bookid", 3 }, { "accountId", 10 }, { "images", "null" } }, account(10, 100));
        } else if (c.act == Act::Adjust) {
            Asset record = stored(10);
            record.money = 150.25;
            AssetDiffParams diff;
            diff.cateid = 41;
            auto *p = new AssetSubmitPresenter;
            page.reset(p);
            write = p->submit(record, diff, UserLog::newAssetDiffLog(record.name, 10, true, 100, 150.25));
        } else {
            // The server needs the account too, or there would be nothing for it to delete.
            peer->putItem(uid, "assets", Json { { "id", 10 } });
            auto *p = new AssetDeletePresenter;
            page.reset(p);
            write = p->deleteAccount(stored(10));
        }
        // Waits until the request has reached the server. Closing earlier would test a write that
        // was never sent.
        ASSERT_TRUE(pumpUntil([&] { return !server.requestsTo(c.path).isEmpty(); }, 3000)) << c.what;
        // Destroys the presenter while its request is under way.
        page.reset();
        EXPECT_FALSE(awaitTask(std::move(*write))) << c.what << ": nobody is left to be told";
        eventBus().removeListener(event, listener);
        // Exactly one announcement: the closed page must neither swallow it nor cause a second.
        EXPECT_EQ(announced, 1) << c.what;
        // After a deletion there is no row, so row is only dereferenced in the other two cases.
        const auto row = awaitTask(AssetDao().findById(QVariant(qint64(10))));
        switch (c.act) {
        case Act::Open:
            EXPECT_EQ(submits, before + 1) << c.what;
            EXPECT_DOUBLE_EQ(row->money, 150) << c.what << ": the borrowed money came in";
            break;
        case Act::Adjust:
            EXPECT_DOUBLE_EQ(row->money, 150.25) << c.what;
            EXPECT_EQ(billsOf(10).size(), 1) << c.what;
            break;
        case Act::Delete:
            EXPECT_FALSE(row) << c.what;
            break;
        }
        // The opening's bill names account 10 as well, so the table is emptied before the
        // adjustment counts the bills of that account.
        awaitTask(
            DBProvider::db().run<void>([](SqlConnection &conn) { conn.execute("DELETE FROM user_bill"); }));
    }
}

TEST_F(DebtActTest, DeletingAnAccountRemovesItsActsDetachesTheRestAndLeavesOtherBalances)
{
    put(account(10, 100));
    put(account(11, 70));
    put(debt(20, 51, -300, -300, 0));
    // Stores a bill of 5 with names on both sides and returns its id. It uses EXPECT_TRUE because
    // ASSERT_TRUE cannot stand in a function that returns a value.
    auto bill = [&](int type, qint64 asset, qint64 from, qint64 target) {
        Bill b = Bill::newInstance(uid, type, QString(), 1700000000, 5);
        b.assetid = asset;
        b.fromid = from;
        b.targetid = target;
        b.fromact = QStringLiteral("f");
        b.targetact = QStringLiteral("t");
        EXPECT_TRUE(awaitTask(BillDao().insertOrReplace(b)));
        return b.id;
    };
    // These four cover the ways a bill can refer to account 10: as its own account, as the source
    // of a transfer, as the target of a borrowing and as the account that paid interest on debt
    // 20.
    const qint64 spend = bill(Bill::Spend, 10, -1, -1);
    const qint64 transfer = bill(Bill::Transfer, -1, 10, 11);
    const qint64 borrow = bill(Bill::DebtBorrow, 20, -1, 10);
    const qint64 lixi = bill(Bill::InterestExpense, 10, 20, -1);
    int refreshes = 0;
    bool rowGoneAtRefresh = false;
    auto listener = eventBus().addListener(QStringLiteral("asset.refresh_local"), [&](const QVariant &) {
        ++refreshes;
        // Looked up inside the listener, because whoever reloads on this event must already find
        // the account gone.
        rowGoneAtRefresh = !awaitTask(AssetDao().findById(QVariant(qint64(10))));
    });
    peer->putItem(uid, "assets", Json { { "id", 10 }, { "name", "acc10" } });
    AssetDeletePresenter p;
    ASSERT_TRUE(awaitTask(p.deleteAccount(stored(10))));
    eventBus().removeListener(QStringLiteral("asset.refresh_local"), listener);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(rowGoneAtRefresh);
    EXPECT_FALSE(awaitTask(AssetDao().findById(QVariant(qint64(10)))));
    // A transfer is removed whole, whereas the spending and the debt act stay and merely lose
    // their link, shown as -1.
    EXPECT_FALSE(awaitTask(BillDao().findById(QVariant(transfer))));
    const auto kept = awaitTask(BillDao().findById(QVariant(spend)));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->assetid, -1);
    EXPECT_FALSE(kept->fromact);
    const auto debtAct = awaitTask(BillDao().findById(QVariant(borrow)));
    ASSERT_TRUE(debtAct);
    EXPECT_EQ(debtAct->targetid, -1);
    // The interest bill's money account goes; its debt stays named.
    const auto interest = awaitTask(BillDao().findById(QVariant(lixi)));
    ASSERT_TRUE(interest);
    EXPECT_EQ(interest->assetid, -1);
    // Removing the transfer does not take its 5 back from account 11, and detaching the borrowing
    // does not change the debt.
    EXPECT_DOUBLE_EQ(stored(11).money, 70);
    EXPECT_DOUBLE_EQ(stored(20).money, -300);
}

TEST(AssetFormRules, StoredMoneyNameAndCopy)
{
    // With the first argument true, the instalments are taken out of the entered balance: -800 -
    // (-500) = -300. Entering -400 while instalments alone owe 500 gives no value. An entered 20
    // is stored as 520, and with false the amount stays as entered.
    EXPECT_EQ(AssetFormRules::storedMoney(true, -800, -500), std::optional<double>(-300));
    EXPECT_EQ(AssetFormRules::storedMoney(true, -400, -500), std::nullopt);
    EXPECT_EQ(AssetFormRules::storedMoney(true, 20, -500), std::optional<double>(520));
    EXPECT_EQ(AssetFormRules::storedMoney(false, -400, std::nullopt), std::optional<double>(-400));
    // An empty answer means the name is accepted; otherwise it is the text to show, which for 31
    // characters mentions the limit of 30.
    EXPECT_TRUE(AssetFormRules::nameRefusal(QStringLiteral("cash")).isEmpty());
    EXPECT_FALSE(AssetFormRules::nameRefusal(QString()).isEmpty());
    EXPECT_TRUE(AssetFormRules::nameRefusal(QString(31, QLatin1Char('a'))).contains(QStringLiteral("30")));

    Installment fee;
    fee.money = 300;
    fee.fee = 0.5;
    // The fee adds to the amount only with this flag, giving 300.5. With the plain 199.5 that
    // makes 500 owed, and the completed and uncounted ones are left out.
    fee.data.emplace().feeincount = 1;
    Installment plain;
    plain.money = 199.5;
    Installment done = plain;
    done.status = Installment::statusCompleted;
    Installment uncounted = plain;
    uncounted.inCount = 0;
    EXPECT_DOUBLE_EQ(AssetFormRules::installTotal({ fee, plain, done, uncounted }), -500);

    Asset usd(QStringLiteral("u"));
    usd.assetId = 4;
    usd.currency = QStringLiteral("USD");
    usd.type = Asset::typeCredit;
    usd.creditInfo = CreditInfo();
    AssetFormInput in;
    in.name = QStringLiteral("Cash");
    in.type.type = 1;
    in.type.stype = 11;
    in.currency = QStringLiteral("CNY");
    in.multiCurrency = false;
    // apply works on a copy, as the check on usd.type shows. Without multiple currencies the
    // form's CNY is ignored and USD stays. The credit data goes because the new type is no longer
    // a card.
    const Asset changed = AssetFormRules::apply(usd, in, 12);
    EXPECT_EQ(changed.currency, std::optional<QString>(QStringLiteral("USD")));
    EXPECT_FALSE(changed.creditInfo);
    EXPECT_EQ(usd.type, Asset::typeCredit);
    in.multiCurrency = true;
    EXPECT_EQ(AssetFormRules::apply(usd, in, 12).currency, std::optional<QString>(QStringLiteral("CNY")));

    AssetFormInput card = in;
    card.type.type = 2;
    Asset owner(QStringLiteral("u"));
    owner.assetId = 9;
    card.shareLimitAsset = owner;
    card.creditLimit = 5000;
    const Asset shared = AssetFormRules::apply(Asset(QStringLiteral("u")), card, 0);
    // A card that shares another's limit stores the owner's id and drops the 5000 entered for
    // itself.
    EXPECT_FALSE(shared.creditInfo->limit);
    EXPECT_EQ(shared.creditInfo->shareid, std::optional<qint64>(9));
    card.shareLimitAsset.reset();
    card.creditLimit.reset();
    // With neither a shared nor an own limit, -1 is stored, which keeps it apart from the empty
    // limit of a sharing card.
    EXPECT_EQ(AssetFormRules::apply(Asset(QStringLiteral("u")), card, 0).creditInfo->limit,
        std::optional<double>(-1));
}

TEST(AssetDiffParamsJson, KeysAndFlags)
{
    AssetDiffParams p;
    // The text is compared, so the order of the keys counts too. Remark and images are left out
    // until they are set.
    EXPECT_EQ(dumpJsonText(p.toJson()), QStringLiteral("{\"cateid\":-1,\"billflag\":0}"));
    p.remark = QStringLiteral("r");
    p.images = QStringList { QStringLiteral("k1") };
    EXPECT_EQ(dumpJsonText(p.toJson()),
        QStringLiteral("{\"cateid\":-1,\"billflag\":0,\"remark\":\"r\",\"images\":[\"k1\"]}"));
    // The first value passes through only when the second is 0; with 1 the result is 0.
    EXPECT_EQ(AssetDiffParams::startFlags(2, 1), 0);
    EXPECT_EQ(AssetDiffParams::startFlags(3, 1), 0);
    EXPECT_EQ(AssetDiffParams::startFlags(2, 0), 2);
    // The same rule as in the handler of SetUp: a rise gives 1, income, and a fall gives 0, even
    // by a cent.
    EXPECT_EQ(AssetDiffParams::billTypeFor(100, 150), 1);
    EXPECT_EQ(AssetDiffParams::billTypeFor(100, 99.99), 0);
}

} // namespace
