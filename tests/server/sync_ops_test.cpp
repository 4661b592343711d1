// Pull pages, tombstones, the latest-edit rule and retried pushes on the
// real server, on each storage backend.
#include "common/time/clock.h"
#include "modules/accounts.h"
#include "modules/sync_store.h"
#include "server/shelf_test_support.h"
#include "util/secrets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

class SyncOpsTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // Pages of 50, so a few hundred bills make several pages.
        SyncStore::setPullPageSizeForTest(50);
        fixture = std::make_unique<ServerFixture>(GetParam());
        ASSERT_TRUE(fixture->start());
        ann = std::make_unique<ShelfUser>(makeShelfUser(*fixture, QStringLiteral("ann")));
    }
    void TearDown() override { SyncStore::setPullPageSizeForTest(0); }
    std::unique_ptr<ServerFixture> fixture;
    std::unique_ptr<ShelfUser> ann;
};

// Pages of 50 over two books: every bill once, the times of both books and
// the overall time, and nothing again from those times.
TEST_P(SyncOpsTest, PullPagesEveryBillOnceThenNothingFromItsTimes)
{
    const qint64 book = ann->createBook(QStringLiteral("trip"));
    std::vector<Json> bills;
    for (qint64 i = 1; i <= 120; ++i)
        bills.push_back(shelfBill(1000 + i, i % 3 == 0 ? book : -1, 10 + i));
    for (size_t at = 0; at < bills.size(); at += 40)
        ann->push(std::vector<Json>(
            bills.begin() + qint64(at), bills.begin() + qint64(std::min(at + 40, bills.size()))));

    const ShelfUser::Pulled first = ann->pullAll();
    EXPECT_EQ(first.changes.size(), 120u);
    EXPECT_EQ(first.repeats, 0);
    EXPECT_GE(first.pages, 3);
    EXPECT_TRUE(first.lastTimes.contains("book-1"));
    EXPECT_TRUE(first.lastTimes.contains(std::to_string(book)));
    EXPECT_TRUE(first.lastTimes.contains("-1"));
    for (const auto &[id, b] : first.changes) {
        EXPECT_EQ(b["status"], 1);
        EXPECT_EQ(b["userid"], "ann");
    }

    const ShelfUser::Pulled again = ann->pullAll(first.lastTimes);
    EXPECT_TRUE(again.changes.empty());
    EXPECT_TRUE(again.deletes.empty());
    EXPECT_EQ(again.pages, 1);
}

// Deletions stay as tombstones: a device that had the bill is told, and a
// retried deletion is answered as done.
TEST_P(SyncOpsTest, DeletionsArriveAsTombstonesAndRetriedDeletionsAreDone)
{
    ann->push({ shelfBill(1, -1, 10), shelfBill(2, -1, 10) });
    const ShelfUser::Pulled first = ann->pullAll();
    const Json done = ann->push({}, { 1 });
    EXPECT_EQ(idsOf(done["del_ids"]), std::set<qint64> { 1 });
    EXPECT_EQ(idsOf(ann->push({}, { 1 })["del_ids"]), std::set<qint64> { 1 });

    ann->push({ shelfBill(2, -1, 11, QStringLiteral("edited")) });
    const ShelfUser::Pulled next = ann->pullAll(first.lastTimes);
    EXPECT_EQ(next.deletes, std::vector<qint64> { 1 });
    ASSERT_EQ(next.changes.size(), 1u);
    EXPECT_EQ(next.changes.at(2)["remark"], "edited");
}

// A bill changed while a run pages on leaves none of the others out: the
// run finishes with what it started from, the next run brings the edit.
TEST_P(SyncOpsTest, EditsBetweenPagesNeitherSkipNorRepeatOtherBills)
{
    std::vector<Json> bills;
    for (qint64 i = 1; i <= 130; ++i)
        bills.push_back(shelfBill(i, -1, 100));
    ann->push(bills);
    const ShelfUser::Pulled run = ann->pullAll(Json::object(), [&](int page) {
        if (page == 0)
            ann->push({ shelfBill(1, -1, 101, QStringLiteral("meanwhile")), shelfBill(140, -1, 101) });
    });
    EXPECT_EQ(run.changes.size(), 130u);
    EXPECT_EQ(run.repeats, 0);
    const ShelfUser::Pulled next = ann->pullAll(run.lastTimes);
    EXPECT_EQ(next.changes.size(), 2u);
    EXPECT_EQ(next.changes.at(1)["remark"], "meanwhile");
    EXPECT_TRUE(next.changes.count(140));
}

// The same push twice keeps one copy and is answered both times; an older
// copy than the stored one is neither stored nor answered; an edit brings
// a deleted bill back.
TEST_P(SyncOpsTest, PushesFollowTheLatestEditAndRetriesAreIdempotent)
{
    const Json once = ann->push({ shelfBill(7, -1, 50, QStringLiteral("v1")) });
    EXPECT_EQ(idsOf(once["new_ids"]), std::set<qint64> { 7 });
    const Json twice = ann->push({ shelfBill(7, -1, 50, QStringLiteral("v1")) });
    EXPECT_EQ(idsOf(twice["update_ids"]), std::set<qint64> { 7 });

    const Json newer = ann->push({ shelfBill(7, -1, 60, QStringLiteral("v2")) });
    EXPECT_EQ(idsOf(newer["update_ids"]), std::set<qint64> { 7 });
    const Json older = ann->push({ shelfBill(7, -1, 55, QStringLiteral("stale")) });
    EXPECT_TRUE(idsOf(older["update_ids"]).empty());
    EXPECT_TRUE(idsOf(older["new_ids"]).empty());

    ShelfUser::Pulled all = ann->pullAll();
    ASSERT_EQ(all.changes.size(), 1u);
    EXPECT_EQ(all.changes.at(7)["remark"], "v2");

    ann->push({}, { 7 });
    EXPECT_EQ(idsOf(ann->push({ shelfBill(7, -1, 70, QStringLiteral("back")) })["new_ids"]),
        std::set<qint64> { 7 });
    all = ann->pullAll();
    ASSERT_EQ(all.changes.size(), 1u);
    EXPECT_EQ(all.changes.at(7)["remark"], "back");
}

// One push that names a bill twice, moves it to another book and deletes
// another bill it also changes ends as those steps one by one would.
TEST_P(SyncOpsTest, APushNamingBillsTwiceEndsAsItsStepsInOrder)
{
    const qint64 book = ann->createBook(QStringLiteral("trip"));
    ann->push({ shelfBill(3, -1, 10, QStringLiteral("kept")) });
    const ShelfUser::Pulled before = ann->pullAll();
    const Json set = ann->push(
        { shelfBill(1, -1, 20, QStringLiteral("first")), shelfBill(1, book, 21, QStringLiteral("moved")),
            shelfBill(2, -1, 20), shelfBill(3, -1, 22, QStringLiteral("gone")) },
        { 2, 3 });
    EXPECT_EQ(idsOf(set["new_ids"]), (std::set<qint64> { 1, 2 }));
    EXPECT_EQ(idsOf(set["update_ids"]), (std::set<qint64> { 1, 3 }));
    EXPECT_EQ(idsOf(set["del_ids"]), (std::set<qint64> { 2, 3 }));

    const ShelfUser::Pulled after = ann->pullAll(before.lastTimes);
    ASSERT_EQ(after.changes.size(), 1u);
    EXPECT_EQ(after.changes.at(1)["remark"], "moved");
    EXPECT_EQ(after.changes.at(1)["bookid"], book);
    EXPECT_EQ(std::set<qint64>(after.deletes.begin(), after.deletes.end()), (std::set<qint64> { 2, 3 }));
    EXPECT_EQ(after.repeats, 0);
}

// Stored text goes out as it came in: quotes, escapes, other scripts,
// control characters and the double forms survive a push and a pull.
TEST_P(SyncOpsTest, BillsComeBackAsPushed)
{
    Json bill = shelfBill(5, -1, 10, QStringLiteral("say \"hi\" \\ 午餐 🍜\n\t\x01 end"));
    bill["money"] = 100.0;
    bill["rate"] = 0.1;
    bill["big"] = 1234567890123456789LL;
    bill["extra"] = Json { { "list", Json::array({ 1, "two", nullptr }) } };
    ann->push({ bill });
    const Json stored = ann->pullAll().changes.at(5);
    EXPECT_EQ(stored["remark"], bill["remark"]);
    EXPECT_TRUE(stored["money"].is_number_float());
    EXPECT_EQ(stored["money"], 100.0);
    EXPECT_EQ(stored["rate"], 0.1);
    EXPECT_EQ(stored["big"], 1234567890123456789LL);
    EXPECT_EQ(stored["extra"], bill["extra"]);
}

// Pushes from several devices at once while another device pulls: every
// run ends at a mark that no later commit falls under, so the pulls,
// joined, hold every bill pushed.
TEST_P(SyncOpsTest, PullsDuringConcurrentPushesMissNothing)
{
    constexpr int kDevices = 4;
    constexpr int kPushes = 12;
    constexpr int kBills = 5;
    std::atomic<int> pushing { kDevices };
    std::vector<std::thread> devices;
    for (int d = 0; d < kDevices; ++d)
        devices.emplace_back([&, d] {
            for (int p = 0; p < kPushes; ++p) {
                std::vector<Json> bills;
                for (int b = 0; b < kBills; ++b)
                    bills.push_back(shelfBill(qint64(d) * 10000 + p * 100 + b + 1, -1, 10));
                ann->push(bills);
            }
            --pushing;
        });
    std::set<qint64> seen;
    Json times = Json::object();
    auto pullOnce = [&] {
        const ShelfUser::Pulled run = ann->pullAll(times);
        for (const auto &[id, b] : run.changes)
            seen.insert(id);
        times = run.lastTimes;
    };
    while (pushing > 0)
        pullOnce();
    for (std::thread &t : devices)
        t.join();
    pullOnce();
    EXPECT_EQ(seen.size(), size_t(kDevices * kPushes * kBills));
}

// A device's pull right after its own push brings all of that push, also
// while another device's write that took earlier change numbers is still
// open (PostgreSQL; SQLite's writers take turns, so there it commits
// first), and the open write is not stepped over: once committed it comes
// with the next pull. The push outruns a page, so the run pages past the
// number it answers up to.
TEST_P(SyncOpsTest, APullRightAfterItsOwnPushBringsItWhileAnotherWriteIsOpen)
{
    ann->push({ shelfBill(1, -1, 10), shelfBill(2, -1, 10) });
    const Json times = ann->pullAll().lastTimes;

    // Ann's other device, its push held open inside the store.
    const QString otherDevice = Secrets::digest(Secrets::randomHex(24));
    const bool writersTakeTurns = GetParam() == Backend::Sqlite;
    std::promise<void> opened, release;
    std::shared_future<void> released = release.get_future().share();
    std::thread other([&] {
        fixture->server().context().store.transaction(Store::Kind::Write, [&](Sql &s) {
            Json changed = Json::array();
            for (qint64 id = 500; id < 505; ++id)
                changed.push_back(shelfBill(id, -1, 20));
            SyncStore::pushBills(s, QStringLiteral("ann"), changed, {}, nowSeconds(), otherDevice);
            opened.set_value();
            if (!writersTakeTurns)
                released.wait();
        });
    });
    opened.get_future().wait();

    std::vector<Json> mine;
    for (qint64 id = 100; id < 160; ++id)
        mine.push_back(shelfBill(id, -1, 30));
    mine.push_back(shelfBill(2, -1, 31, QStringLiteral("edited")));
    const Json pushed = ann->push(mine, { 1 });
    EXPECT_EQ(pushed["new_ids"].size() + pushed["update_ids"].size(), mine.size());
    const ShelfUser::Pulled after = ann->pullAll(times);
    release.set_value();
    other.join();
    for (qint64 id = 100; id < 160; ++id)
        EXPECT_TRUE(after.changes.count(id)) << id;
    ASSERT_TRUE(after.changes.count(2));
    EXPECT_EQ(after.changes.at(2)["remark"], "edited");
    EXPECT_EQ(after.deletes, std::vector<qint64> { 1 });
    EXPECT_EQ(after.repeats, 0);
    if (!writersTakeTurns) {
        EXPECT_FALSE(after.changes.count(500)); // not committed when it pulled
    }

    const ShelfUser::Pulled later = ann->pullAll(after.lastTimes);
    for (qint64 id = 500; id < 505; ++id)
        EXPECT_TRUE(after.changes.count(id) || later.changes.count(id)) << id;
}

// Devices pushing one bill at once: the latest edit is what stays; two
// users whose devices made the same id: one owns it, the other is told.
TEST_P(SyncOpsTest, ConcurrentPushesOfOneBillKeepTheLatestEditAndOneOwner)
{
    const ShelfUser bob = makeShelfUser(*fixture, QStringLiteral("bob"));
    constexpr int kRounds = 6;
    constexpr int kDevices = 4;
    for (int round = 0; round < kRounds; ++round) {
        const qint64 shared = 500 + round;
        const qint64 clash = 900 + round;
        std::vector<Json> answers(kDevices);
        std::vector<std::thread> devices;
        for (int d = 0; d < kDevices; ++d)
            devices.emplace_back([&, d] {
                const ShelfUser &user = d % 2 == 0 ? *ann : bob;
                answers[size_t(d)] = user.push({ shelfBill(clash, -1, 10 + d) });
                if (d % 2 == 0)
                    ann->push({ shelfBill(shared, -1, 100 + d, QString::number(100 + d)) });
            });
        for (std::thread &t : devices)
            t.join();
        EXPECT_EQ(ann->pullAll().changes.at(shared)["remark"], "102");
        // The owner's devices are answered, the other user's are told to
        // give the bill a new id.
        const bool annOwns = ann->pullAll().changes.count(clash) == 1;
        EXPECT_NE(annOwns, bob.pullAll().changes.count(clash) == 1);
        for (int d = 0; d < kDevices; ++d) {
            const bool owner = (d % 2 == 0) == annOwns;
            EXPECT_EQ(idsOf(answers[size_t(d)]["conf_ids"]).count(clash), owner ? 0u : 1u) << d;
        }
    }
}

TEST_P(SyncOpsTest, MalformedPushesAreRefusedAndChangeNothing)
{
    const QString bad[] = {
        QStringLiteral("not json"),
        QStringLiteral("{\"bills\":{\"changelist\":[1]}}"),
        QStringLiteral("{\"bills\":{\"dellist\":[\"1; DROP TABLE sync_bill\"]}}"),
    };
    for (const QString &v : bad) {
        SCOPED_TRACE(v.toStdString());
        EXPECT_EQ(ann->post(QStringLiteral("bill/syncall"), { { QStringLiteral("v"), v } }).ec(), 400);
    }
    // Bills that are no bills are refused one by one: answered as not stored.
    const QString badBills[] = {
        QStringLiteral("{\"bills\":{\"changelist\":\"[{\\\"id\\\":\\\"x\\\",\\\"bookid\\\":-1}]\"}}"),
        QStringLiteral("{\"bills\":{\"changelist\":\"[{\\\"id\\\":5,\\\"bookid\\\":-1},{\\\"id\\\":6}]\"}}"),
    };
    for (const QString &v : badBills) {
        SCOPED_TRACE(v.toStdString());
        const TestClient::Answer a
            = ann->post(QStringLiteral("bill/syncall"), { { QStringLiteral("v"), v } });
        EXPECT_EQ(a.ec(), 200);
        EXPECT_TRUE(a.data()["sync_result"]["bill"]["new_ids"].empty());
    }
    EXPECT_TRUE(ann->pullAll().changes.empty());
    // Text that looks like SQL is only text.
    ann->push({ shelfBill(9, -1, 1, QStringLiteral("'); DELETE FROM sync_bill; --")) });
    EXPECT_EQ(ann->pullAll().changes.at(9)["remark"], "'); DELETE FROM sync_bill; --");
}

// A push goes only for a live token's user, however it is formed: a token
// that is not live signs the device out and one naming another user is
// refused, and neither writes anything. A token in use gets a full life.
TEST_P(SyncOpsTest, APushGoesOnlyForALiveTokensOwnUser)
{
    const qint64 now = nowSeconds();
    const auto tokenOf = [&](qint64 expiresAt) {
        const QString token = Secrets::randomHex(24);
        fixture->server().context().store.transaction(Store::Kind::Write, [&](Sql &s) {
            s.exec(QStringLiteral("INSERT INTO tokens (token_digest, id, user_id, created_at, expires_at) "
                                  "VALUES (?, ?, 'ann', 0, ?)"),
                { Secrets::digest(token), s.nextId(QStringLiteral("token"), 1), expiresAt });
        });
        return token;
    };
    const auto withToken = [&](const QString &token) {
        TestClient c = fixture->client();
        c.setToken(token);
        return c;
    };
    const QString loggedOut = tokenOf(now + AccountRules::kTokenLifetimeSec);
    ASSERT_EQ(withToken(loggedOut).post(QStringLiteral("account/logout")).ec(), 200);
    const QString push = dumpJsonText(Json { { "bills",
        Json { { "changelist", dumpJson(Json::array({ shelfBill(501, -1, 1) })).toStdString() },
            { "dellist", Json::array({ 9 }) } } } });
    struct Case {
        const char *name;
        TestClient client;
        QString v;
        QString uid;
        int refusal;
    };
    const Case cases[] = {
        { "an unknown token", withToken(Secrets::randomHex(24)), push, {}, 40005 },
        { "an expired token", withToken(tokenOf(now - 1)), push, {}, 40005 },
        { "a token its logout ended", withToken(loggedOut), push, {}, 40005 },
        { "a malformed push of an unknown token", withToken(Secrets::randomHex(24)),
            QStringLiteral("not json"), {}, 40005 },
        { "an empty push of an unknown token", withToken(Secrets::randomHex(24)),
            QStringLiteral("{\"bills\":{}}"), {}, 40005 },
        { "another user's id", ann->client, push, QStringLiteral("bob"), 40003 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestClient::Fields fields { { QStringLiteral("v"), c.v } };
        if (!c.uid.isEmpty())
            fields.push_back({ QStringLiteral("uid"), c.uid });
        const TestClient::Answer a = c.client.post(QStringLiteral("bill/syncall"), fields);
        EXPECT_EQ(a.ec(), 8888);
        EXPECT_EQ(a.innerCode(), c.refusal);
    }
    Sql sql = fixture->server().context().store.plain();
    for (const char *table : { "sync_bill", "sync_push_mark" })
        EXPECT_EQ(sql.one(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))
                      ->value(QStringLiteral("n"))
                      .toInt(),
            0)
            << table;

    // Past the first half of its life: the push goes and the token lives on.
    const QString aging = tokenOf(now + 10 * 24 * 3600);
    const TestClient::Answer a
        = withToken(aging).post(QStringLiteral("bill/syncall"), { { QStringLiteral("v"), push } });
    ASSERT_EQ(a.ec(), 200);
    EXPECT_EQ(a.data()["sync_result"]["bill"]["new_ids"], Json::array({ 501 }));
    EXPECT_GE(sql.one(QStringLiteral("SELECT expires_at FROM tokens WHERE token_digest = ?"),
                     { Secrets::digest(aging) })
                  ->value(QStringLiteral("expires_at"))
                  .toLongLong(),
        now + AccountRules::kTokenLifetimeSec);
}

TEST_P(SyncOpsTest, TagPullGivesChangesAndDeletionsInPages)
{
    std::vector<QString> ids;
    for (int i = 0; i < 25; ++i) {
        const Json t = ann->data(QStringLiteral("tag/submittag"),
            { { QStringLiteral("v"),
                dumpJsonText(Json { { "groupid", nullptr }, { "name", "tag" + std::to_string(i) },
                    { "color", "ff0000" } }) } });
        ids.push_back(fromStd(t["id"].get<std::string>()));
    }
    ann->data(QStringLiteral("tag/deletetag"), { { QStringLiteral("did"), ids[3] } });
    std::set<std::string> updated, deleted;
    for (int page = 0; page < 10; ++page) {
        const Json d = ann->data(QStringLiteral("tag/syncall"),
            { { QStringLiteral("lasttime"), QStringLiteral("0") },
                { QStringLiteral("page"), QString::number(page) } });
        for (const Json &t : d["update"])
            updated.insert(t["id"].get<std::string>());
        for (const Json &id : d["delete"])
            deleted.insert(id.get<std::string>());
        if (d["hasmore"] != 1)
            break;
    }
    EXPECT_EQ(updated.size(), 24u);
    EXPECT_EQ(deleted, std::set<std::string> { ids[3].toStdString() });
}

INSTANTIATE_TEST_SUITE_P(Backends, SyncOpsTest, ::testing::ValuesIn(testBackends()),
    [](const ::testing::TestParamInfo<Backend> &info) { return std::string(backendName(info.param)); });

} // namespace
