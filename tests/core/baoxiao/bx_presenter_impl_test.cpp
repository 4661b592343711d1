/*
 * Checks how reimbursements are split, sent, stored and cancelled, against a fake server that
 * keeps state between requests. The fixture's helpers write accounts and bills to the scratch
 * database and also keep the copies from which that server builds its answers. A selection is then
 * loaded through the presenter, passed to doBaoxiao or cancelBaoXiao, and judged by balances, open
 * amounts, stored rows and the requests sent. Accounts are added before bills, because entering a
 * bill lowers the balance of account 1.
 */
#include "core/baoxiao/bx_presenter_impl.h"

#include "core/baoxiao/select_bill_notifier.h"
#include "core/batch/batch_bills_fixture.h"
#include "core/database/database.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/snyc/data_syncer_v2.h"
#include "generated/l10n/s.h"
#include "support/bill_rows.h"

#include <gtest/gtest.h>

namespace {

class BxPresenterTest : public BatchBillsFixture {
protected:
    void SetUp() override
    {
        BatchBillsFixture::SetUp();
        // The server's side of a completion as the client relies on it: one
        // record per entry on the target account, the sources' maps, and the
        // account with what it received.
        peer->addOperation("baoxiao/baoxiao", [this](const PeerRequest &r, const QString &) {
            // The field holds a JSON object from source bill id to share, for example
            // {"10":{"money":30.0},"11":{"money":10.0}}.
            const Json entries = parseJsonOrDiscarded(r.formField(QStringLiteral("v")));
            const qint64 did = r.formField(QStringLiteral("did")).isNull()
                ? -1
                : r.formField(QStringLiteral("did")).toLongLong();
            Json bills = Json::array();
            double received = 0;
            for (const auto &[key, entry] : entries.items()) {
                const qint64 source = std::stoll(key);
                const qint64 recordId = nextId++;
                Json record { { "id", recordId }, { "userid", toStd(uid) }, { "type", 21 }, { "time", 5000 },
                    { "status", 1 }, { "bookid", 1 }, { "assetid", did } };
                double amount = 0;
                double intoAccount = 0;
                if (entry.contains("curr")) {
                    // sv is what the bill is reimbursed by and tv is what the account receives:
                    // with 72 CNY and 10 USD, the bill's map gets 72 and the account 10.
                    amount = entry["curr"]["sv"].get<double>();
                    intoAccount = entry["curr"]["tv"].get<double>();
                    record["extra"] = Json { { "bxsid", source }, { "curr", entry["curr"] } };
                } else {
                    amount = entry["money"].get<double>();
                    intoAccount = amount;
                    record["extra"] = Json { { "bxsid", source } };
                }
                record["money"] = amount;
                received += intoAccount;
                // at() throws for an id that was not registered, so a test has to create its bills
                // through reimbursable().
                Bill src = *sourceRows.at(source);
                BillExtra x = src.extra ? *src.extra : BillExtra();
                if (!x.bxs)
                    x.bxs = IdAmounts();
                x.bxs->set(recordId, amount);
                src.extra = x;
                // The changed copy is kept, so a later completion adds to the same map: bill 11
                // first gets a record of 10, then one of 40.
                sourceRows[source] = src;
                bills.push_back(src.toJson());
                bills.push_back(record);
            }
            Json data { { "bills", bills } };
            if (did > 0) {
                Json asset = accountJson.at(did);
                asset["money"] = Decimal::add(asset["money"].get<double>(), received);
                accountJson[did] = asset;
                data["asset"] = asset;
            }
            return apiOk(data);
        });
    }

    // Enters a bill on account 1 and gives the server the same bill. The currency values are set
    // before entered(), so that the saved row and the server's copy both have them.
    Bill reimbursable(qint64 id, double money, qint64 time, std::optional<CurrencyExtra> curr = std::nullopt)
    {
        Bill b = bill(id, Bill::Baoxiao, money, time, 1);
        if (curr)
            b.setCurrencyExtra(curr);
        b = entered(b);
        sourceRows[id] = b;
        return b;
    }

    // The server's copy is taken at creation, and here only completions change it. What
    // reimbursable() takes from account 1 does not reach it, so the tests reimburse into accounts
    // 2 and 3.
    Asset account(qint64 id, double money, std::optional<QString> currency = std::nullopt)
    {
        Asset a = addAccount(id, money, currency);
        accountJson[id] = a.toJson();
        return a;
    }

    QHash<qint64, Bill> loadedSelection(BXFilterType filter)
    {
        QHash<qint64, Bill> out;
        for (const Bill &b : awaitTask(BxPresenterImpl().refresh(filter, 1, std::nullopt, true)))
            out.insert(b.id, b);
        return out;
    }

    // Reloads the bill and gives its open amount in CNY. -1 means the bill was not found, which
    // keeps that case apart from 0 for a bill fully reimbursed.
    double outstanding(qint64 id)
    {
        const auto all = loadedSelection(BXFilterType::All);
        return all.contains(id) ? BxPresenterImpl::outstandingIn(all.value(id), QStringLiteral("CNY")) : -1;
    }

    std::map<qint64, std::optional<Bill>> sourceRows;
    std::map<qint64, Json> accountJson;
    qint64 nextId = 900000;
};

// Gives the bills times 100, 101, 102 and so on, so list order is also time order. They have no
// records, so their whole money is open.
QList<Bill> timed(const QList<std::pair<qint64, double>> &outstanding)
{
    QList<Bill> bills;
    qint64 t = 100;
    for (const auto &[id, money] : outstanding) {
        Bill b;
        b.id = id;
        b.type = Bill::Baoxiao;
        b.money = money;
        b.time = t++;
        bills << b;
    }
    return bills;
}

// The three bills add up to 100. Of 70, the first takes 30, the second the remaining 40 and the
// third 0, which still gets an entry. Of 120, the first two are filled and the last takes 40, its
// own 20 and the surplus of 20.
TEST_F(BxPresenterTest, PlainAmountsAreSharedInTimeOrderTheLastBillTakingTheRest)
{
    struct Case {
        double amount;
        QList<double> shares;
    };
    const QList<Bill> three = timed({ { 1, 30 }, { 2, 50 }, { 3, 20 } });
    for (const Case &c :
        { Case { 70, { 30, 40, 0 } }, Case { 120, { 30, 50, 40 } }, Case { 20, { 20, 0, 0 } } }) {
        SCOPED_TRACE(c.amount);
        const auto entries
            = BxPresenterImpl::buildEntries(three, c.amount, std::nullopt, QStringLiteral("CNY"));
        ASSERT_TRUE(entries);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ((*entries)[std::to_string(i + 1)], (Json { { "money", c.shares[i] } }));
    }
    // A single bill is also the last one, so it takes all 500 although only 10 is open.
    const auto one
        = BxPresenterImpl::buildEntries(timed({ { 9, 10 } }), 500, std::nullopt, QStringLiteral("CNY"));
    EXPECT_EQ(*one, Json::parse(R"({"9":{"money":500.0}})"));
}

// All three have time 100. Bill 3 has the lowest id but belongs to pack 8, so it follows the two
// bills with no pack set, and these are ordered by id.
TEST_F(BxPresenterTest, EqualTimesAreOrderedByPackThenId)
{
    Bill a = timed({ { 5, 1 } }).first();
    Bill b = a;
    b.id = 4;
    Bill c = a;
    c.id = 3;
    c.packId = 8;
    QList<qint64> ids;
    for (const Bill &x : BxPresenterImpl::sortByTimeAsc({ c, a, b }))
        ids << x.id;
    EXPECT_EQ(ids, (QList<qint64> { 4, 5, 3 }));
}

// Bill 1 has 60 USD open and takes 60 of the 100, which leaves 40 for bill 2. The other values
// follow the same ratio: 700 HKD gives 420 and 280, 720 CNY gives 432 and 288.
TEST_F(BxPresenterTest, CurrencyValuesShareTheSourceAmountAndTheOthersInProportion)
{
    Bill first = timed({ { 1, 432 } }).first();
    first.setCurrencyExtra(currencies("USD", 60, "USD", 60, "CNY", 432));
    Bill second = timed({ { 2, 288 } }).first();
    // timed() starts at 100 on each call, so the second bill needs a later time to be the one that
    // takes the rest.
    second.time = 200;
    CurrencyValues v;
    v.srcSymbol = QStringLiteral("USD");
    v.srcValue = 100;
    v.targetSymbol = QStringLiteral("HKD");
    v.targetValue = 700;
    v.baseSymbol = QStringLiteral("CNY");
    v.baseValue = 720;
    const auto entries = BxPresenterImpl::buildEntries({ first, second }, 100, v, QStringLiteral("CNY"));
    ASSERT_TRUE(entries);
    EXPECT_EQ((*entries)["1"]["curr"],
        Json::parse(R"({"ss":"USD","sv":60.0,"ts":"HKD","tv":420.0,"bs":"CNY","bv":432.0})"));
    EXPECT_EQ((*entries)["2"]["curr"],
        Json::parse(R"({"ss":"USD","sv":40.0,"ts":"HKD","tv":280.0,"bs":"CNY","bv":288.0})"));

    // No ratio can be formed from a source amount of 0: refused before any division.
    v.srcValue = 0;
    EXPECT_FALSE(BxPresenterImpl::buildEntries({ first }, 0, v, QStringLiteral("CNY")).has_value());
    v.srcValue = -5;
    EXPECT_FALSE(BxPresenterImpl::buildEntries({ first, second }, 0, v, QStringLiteral("CNY")).has_value());
}

TEST_F(BxPresenterTest, FullPartialAndSeveralBillReimbursementsThenCancellationRestoreTheBalances)
{
    account(1, 1000);
    account(2, 0);
    reimbursable(10, 30, 100);
    reimbursable(11, 50, 200);
    ASSERT_DOUBLE_EQ(balance(1), 920);

    // Partial: 40 over both, in time order.
    QHash<qint64, Bill> picked = loadedSelection(BXFilterType::Not);
    ASSERT_EQ(picked.size(), 2);
    Asset target = *awaitTask(AssetDao().findById(QVariant(qint64(2))));
    ASSERT_EQ(awaitTask(BxPresenterImpl().doBaoxiao(
                  target, picked, 5000, std::nullopt, std::nullopt, 40, QStringLiteral(" "), std::nullopt)),
        BxOutcome::Stored);
    EXPECT_DOUBLE_EQ(balance(2), 40);
    // Bill 10 takes 30 and is closed; bill 11 gets the other 10 and keeps 40 of its 50 open.
    EXPECT_DOUBLE_EQ(outstanding(10), 0);
    EXPECT_DOUBLE_EQ(outstanding(11), 40);
    const PeerRequest sent = last("baoxiao/baoxiao");
    EXPECT_EQ(sent.formField(QStringLiteral("did")), QStringLiteral("2"));
    EXPECT_EQ(sent.formField(QStringLiteral("tags")), QStringLiteral("null"));

    // Full: the rest of the second bill.
    picked = loadedSelection(BXFilterType::All);
    QHash<qint64, Bill> second { { 11, picked.value(11) } };
    // target still has the balance of 0 it was loaded with, while the stored account has 40. The
    // 80 below shows that the new balance does not build on the held copy.
    ASSERT_EQ(awaitTask(BxPresenterImpl().doBaoxiao(target, second, 5000, std::nullopt, std::nullopt,
                  BxPresenterImpl::outstandingIn(picked.value(11), QStringLiteral("CNY")), QString(),
                  std::nullopt)),
        BxOutcome::Stored);
    EXPECT_DOUBLE_EQ(balance(2), 80);
    EXPECT_DOUBLE_EQ(outstanding(11), 0);
    EXPECT_TRUE(loadedSelection(BXFilterType::Not).isEmpty());

    // Cancelling both takes every record's amount back from the account.
    auto events = std::make_shared<int>(0);
    // The listener shares ownership of the counter, so the counter stays valid even if the ASSERT
    // below ends the test before the listener is removed.
    auto h = EventBus::instance().addListener(
        QStringLiteral("bill.baoxiao_change"), [events](const QVariant &) { ++*events; });
    ASSERT_EQ(
        awaitTask(BxPresenterImpl().cancelBaoXiao(loadedSelection(BXFilterType::All))), BxOutcome::Stored);
    EventBus::instance().removeListener(QStringLiteral("bill.baoxiao_change"), h);
    // One event for the whole cancellation, although it covers two bills and three records.
    EXPECT_EQ(*events, 1);
    EXPECT_DOUBLE_EQ(balance(2), 0);
    // The 80 originally spent on the bills stays out of account 1; only the receiving account is
    // reverted.
    EXPECT_DOUBLE_EQ(balance(1), 920);
    EXPECT_EQ(loadedSelection(BXFilterType::Not).size(), 2);
    EXPECT_TRUE(rowsOf(BillDao().getTableName(), QStringLiteral("type = 21")).empty());
    EXPECT_EQ(parseJsonOrDiscarded(last("baoxiao/cancelbaoxiao").formField(QStringLiteral("v"))),
        Json::parse("[10,11]"));
}

// The bill is closed by 72 CNY while account 3 receives 10 USD and goes from 10 to 20. Cancelling
// has to take back that 10; taking 72 would leave -52.
TEST_F(BxPresenterTest, ACrossCurrencyReimbursementReachesTheAccountInItsCurrencyAndGoesBack)
{
    account(1, 1000);
    account(3, 10, QStringLiteral("USD"));
    reimbursable(20, 72, 100);
    Asset usd = *awaitTask(AssetDao().findById(QVariant(qint64(3))));
    CurrencyValues v;
    v.srcSymbol = QStringLiteral("CNY");
    v.srcValue = 72;
    v.targetSymbol = QStringLiteral("USD");
    v.targetValue = 10;
    v.baseSymbol = QStringLiteral("CNY");
    v.baseValue = 72;
    ASSERT_EQ(awaitTask(BxPresenterImpl().doBaoxiao(usd, loadedSelection(BXFilterType::Not), 5000, v,
                  std::nullopt, 72, QString(), std::nullopt)),
        BxOutcome::Stored);
    EXPECT_DOUBLE_EQ(balance(3), 20);
    EXPECT_DOUBLE_EQ(outstanding(20), 0);
    ASSERT_EQ(
        awaitTask(BxPresenterImpl().cancelBaoXiao(loadedSelection(BXFilterType::All))), BxOutcome::Stored);
    EXPECT_DOUBLE_EQ(balance(3), 10);
}

TEST_F(BxPresenterTest, ARefusedCancellationChangesNothingAndLeftoverRecordsGoToo)
{
    account(1, 1000);
    account(2, 0);
    reimbursable(30, 50, 100);
    Asset target = *awaitTask(AssetDao().findById(QVariant(qint64(2))));
    ASSERT_EQ(awaitTask(BxPresenterImpl().doBaoxiao(target, loadedSelection(BXFilterType::Not), 5000,
                  std::nullopt, std::nullopt, 50, QString(), std::nullopt)),
        BxOutcome::Stored);
    // A record that names the bill but is missing from its map.
    Bill stray = bill(31, Bill::BaoxiaoRecord, 5, 300, -1);
    BillExtra sx;
    sx.bxsid = 30;
    stray.extra = sx;
    // Written straight to the table and on no account, so it moves no balance and the map of bill
    // 30 stays without it.
    stored(stray);

    peer->failNext("/baoxiao/cancelbaoxiao", ApiFault::EmptyMessage, 1, 4001);
    EXPECT_EQ(
        awaitTask(BxPresenterImpl().cancelBaoXiao(loadedSelection(BXFilterType::All))), BxOutcome::Refused);
    EXPECT_DOUBLE_EQ(balance(2), 50);
    EXPECT_EQ(rowsOf(BillDao().getTableName(), QStringLiteral("type = 21")).size(), 2u);

    ASSERT_EQ(
        awaitTask(BxPresenterImpl().cancelBaoXiao(loadedSelection(BXFilterType::All))), BxOutcome::Stored);
    // Only the 50 that account 2 received is taken back; the stray record's 5 was on no account.
    EXPECT_DOUBLE_EQ(balance(2), 0);
    EXPECT_TRUE(rowsOf(BillDao().getTableName(), QStringLiteral("type = 21")).empty());
}

TEST_F(BxPresenterTest, ALocalFailureAfterTheServersSuccessIsNoSuccessAndForcesASync)
{
    account(1, 1000);
    account(2, 0);
    reimbursable(40, 50, 100);
    Asset target = *awaitTask(AssetDao().findById(QVariant(qint64(2))));
    QStringList shown;
    setToastSink([&](const ToastRequest &r) { shown << r.text; });
    // A trigger that aborts inserts makes the local write fail while reads and the server request
    // still work. Its name is fixed, so the first trigger has to be dropped before the second is
    // created.
    auto refuseInserts = [](const char *table) {
        awaitTask(DBProvider::db().run<void>([table](SqlConnection &c) {
            c.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN "
                                     "SELECT RAISE(ABORT, 'disk full'); END")
                          .arg(QLatin1String(table)));
        }));
    };
    auto dropRefusal = [] {
        awaitTask(DBProvider::db().run<void>(
            [](SqlConnection &c) { c.execute(QStringLiteral("DROP TRIGGER refuse")); }));
    };
    auto pulls = [&] { return server.requestsTo("/syncv2/pull").size(); };

    refuseInserts("user_bill");
    auto before = pulls();
    EXPECT_EQ(awaitTask(BxPresenterImpl().doBaoxiao(target, loadedSelection(BXFilterType::Not), 5000,
                  std::nullopt, std::nullopt, 50, QString(), std::nullopt)),
        BxOutcome::LocalFailed);
    EXPECT_EQ(shown, QStringList { S::write_saved_not_stored() });
    EXPECT_TRUE(pumpUntil([&] { return pulls() > before; }));
    // The forced sync is given time to finish before the trigger goes, so that it does not mix
    // with the next reimbursement.
    pumpUntil([] { return !DataSyncerV2::instance().isRunning(); }, 5000);
    dropRefusal();

    // The same for a cancellation whose revert cannot be written.
    ASSERT_EQ(awaitTask(BxPresenterImpl().doBaoxiao(target, loadedSelection(BXFilterType::Not), 5000,
                  std::nullopt, std::nullopt, 50, QString(), std::nullopt)),
        BxOutcome::Stored);
    refuseInserts("user_bill");
    shown.clear();
    before = pulls();
    EXPECT_EQ(awaitTask(BxPresenterImpl().cancelBaoXiao(loadedSelection(BXFilterType::All))),
        BxOutcome::LocalFailed);
    EXPECT_EQ(shown, QStringList { S::write_saved_not_stored() });
    EXPECT_TRUE(pumpUntil([&] { return pulls() > before; }));
    // The sink refers to the local list, so it is removed before the list goes out of scope.
    setToastSink({});
}

// Bill 1 has 30 open. Bill 2 is covered in full by record 99, so it adds 0 to the open total and
// 50 to the reimbursed one.
TEST_F(BxPresenterTest, TheSelectionTotalsCountOutstandingAndReimbursedAmounts)
{
    SelectBillNotifier s;
    Bill a = timed({ { 1, 30 } }).first();
    Bill b = timed({ { 2, 50 } }).first();
    BillExtra x;
    x.bxs = IdAmounts();
    x.bxs->set(99, 50);
    b.extra = x;
    Bill recordOf;
    recordOf.id = 99;
    recordOf.type = Bill::BaoxiaoRecord;
    recordOf.money = 50;
    b.baoxiaoBills = QList<Bill> { recordOf };
    s.addAll({ a, b });
    EXPECT_DOUBLE_EQ(s.totalMoney(), 30);
    EXPECT_DOUBLE_EQ(s.totalEDMoney(), 50);
    EXPECT_TRUE(s.anyReimbursed());
    // Toggling a selected bill removes it, and false reports that it is no longer selected.
    EXPECT_FALSE(s.toggle(b));
    EXPECT_FALSE(s.anyReimbursed());
    // One selection while held; a later holder starts empty.
    {
        auto held = baoxiaoSelectProvider();
        held->addAll({ a });
        EXPECT_EQ(baoxiaoSelectProvider()->length(), 1);
    }
    EXPECT_EQ(baoxiaoSelectProvider()->length(), 0);
}

} // namespace
