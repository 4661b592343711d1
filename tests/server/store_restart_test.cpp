#include "server/server_fixture.h"
#include "server/shelf_test_support.h"
#include "support/await.h"

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// The database ends every session of the server, as a restart does: the
// server opens new connections, takes its one-server lock again, and a
// second server is still refused.
namespace {

using Clock = std::chrono::steady_clock;

int endSessionsOf(const StoreOptions &o)
{
    int ended = 0;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("test-terminator"));
        db.setHostName(o.pgHost);
        db.setPort(o.pgPort);
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(o.pgUser);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                     "WHERE datname = ? AND pid <> pg_backend_pid()"));
            q.addBindValue(o.pgDatabase);
            if (q.exec())
                while (q.next())
                    ended += q.value(0).toBool() ? 1 : 0;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-terminator"));
    return ended;
}

// Whether a session holds the one-server lock in the server's database.
bool oneServerLockHeld(const StoreOptions &o)
{
    bool held = false;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("test-lock-watch"));
        db.setHostName(o.pgHost);
        db.setPort(o.pgPort);
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(o.pgUser);
        if (db.open()) {
            QSqlQuery q(db);
            // The server's key, "dovane" in two halves.
            q.prepare(
                QStringLiteral("SELECT count(*) FROM pg_locks l JOIN pg_database d ON d.oid = l.database "
                               "WHERE l.locktype = 'advisory' AND l.granted AND d.datname = ? "
                               "AND l.classid = ? AND l.objid = ?"));
            q.addBindValue(o.pgDatabase);
            q.addBindValue(0x646f76);
            q.addBindValue(0x616e65);
            held = q.exec() && q.next() && q.value(0).toInt() > 0;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-lock-watch"));
    return held;
}

TEST(StoreRestartTest, AWarmedServerServesAgainAndASecondServerIsStillRefused)
{
    if (!postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL cluster given (DOVANE_TEST_PG)";
    ServerFixture fixture(Backend::Postgres);
    ASSERT_TRUE(fixture.start());
    const ShelfUser ann = makeShelfUser(fixture, QStringLiteral("ann"));
    for (int i = 1; i <= 4; ++i)
        ann.push({ shelfBill(i, -1, 10) });
    ASSERT_GT(endSessionsOf(fixture.config().database), 1);

    // Reads go on at once on new connections.
    EXPECT_EQ(ann.post(QStringLiteral("account/loginrecords2")).ec(), 200);
    // Writes once the lock is held again (a short while; at most 30 s here).
    int ec = 0;
    const auto until = Clock::now() + std::chrono::seconds(30);
    for (int round = 0; ec != 200 && Clock::now() < until; ++round) {
        Json list = Json::array({ shelfBill(100 + round, -1, 20) });
        const Json v { { "bills", Json { { "changelist", dumpJson(list).toStdString() } } } };
        ec = ann.post(QStringLiteral("bill/syncall"), { { QStringLiteral("v"), dumpJsonText(v) } }).ec();
        if (ec != 200)
            std::this_thread::yield();
    }
    EXPECT_EQ(ec, 200);
    EXPECT_GE(ann.pullAll().changes.size(), 5u);

    // The second server comes once this one holds its lock again.
    const auto relocked = Clock::now() + std::chrono::seconds(30);
    while (!oneServerLockHeld(fixture.config().database) && Clock::now() < relocked)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(oneServerLockHeld(fixture.config().database)) << "the server took its lock again";

    QTemporaryDir otherDir;
    ServerConfig other = fixture.config();
    other.dataDir = otherDir.path();
    other.database.sqlitePath.clear();
    other.logFile.clear();
    ASSERT_TRUE(other.finish().isEmpty());
    DovaneServer second(other);
    QString error;
    EXPECT_FALSE(second.start(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("another dovane-server"))) << error.toStdString();
}

// A session of the test's own in the server's database, where advisory
// locks live: it stands in for what another server or a slow commit holds.
class DatabaseSession {
public:
    explicit DatabaseSession(const StoreOptions &o)
        : _name(QStringLiteral("test-session-%1").arg(quintptr(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), _name);
        db.setHostName(o.pgHost);
        db.setPort(o.pgPort);
        db.setDatabaseName(o.pgDatabase);
        db.setUserName(o.pgUser);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~DatabaseSession()
    {
        QSqlDatabase::database(_name, false).close();
        QSqlDatabase::removeDatabase(_name);
    }
    // The first column of the first row, as text; empty on failure.
    QString value(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(_name, false));
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0).toString();
    }
    bool ok(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(_name, false));
        return q.exec(sql);
    }
    bool yes(const QString &sql) const { return value(sql) == QLatin1String("true"); }
    // Lets go of every advisory lock of this session.
    void unlockAll() const { ok(QStringLiteral("SELECT pg_advisory_unlock_all()")); }
    int count(const QString &sql) const { return value(sql).toInt(); }

private:
    QString _name;
};

const QString kOneServerKey = QStringLiteral("6582134, 6385253"); // the server's lock, "dovane"
const QString kFenceKey = QStringLiteral("6582134, 6516589"); // held shared by every commit that wrote

// The advisory locks of the server's database (the cluster holds other
// tests' databases and their servers' locks).
const QString kHere = QStringLiteral(
    "locktype = 'advisory' AND database = (SELECT oid FROM pg_database WHERE datname = current_database())");

int pushOne(const ShelfUser &user, qint64 id)
{
    const Json list = Json::array({ shelfBill(id, -1, 20) });
    const Json v { { "bills", Json { { "changelist", dumpJson(list).toStdString() } } } };
    return user.post(QStringLiteral("bill/syncall"), { { QStringLiteral("v"), dumpJsonText(v) } }).ec();
}

bool stored(const DatabaseSession &s, qint64 id)
{
    return s.count(QStringLiteral("SELECT count(*) FROM sync_bill WHERE id = %1").arg(id)) > 0;
}

// The session of the one-server lock ends while a push waits inside its
// transaction, and the lock is taken by another at once, as a second server
// would take it: neither that push nor one sent right after commits, and
// the server writes again only once it holds the lock again.
TEST(StoreRestartTest, AServerThatLostItsLockCommitsNoWriteUntilItHoldsItAgain)
{
    if (!postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL cluster given (DOVANE_TEST_PG)";
    ServerFixture fixture(Backend::Postgres);
    ASSERT_TRUE(fixture.start());
    const ShelfUser ann = makeShelfUser(fixture, QStringLiteral("ann"));
    ASSERT_EQ(pushOne(ann, 1), 200);
    DatabaseSession other(fixture.config().database);

    // A push of bill 501 waits for the bill's lock, held here.
    ASSERT_TRUE(other.ok(QStringLiteral("SELECT pg_advisory_lock(501)")));
    std::atomic<int> inFlight { 0 };
    std::thread pusher([&] { inFlight = pushOne(ann, 501); });
    // Also when the test stops early: the push goes on once the lock is free.
    const auto joinPusher = qScopeGuard([&] {
        other.unlockAll();
        if (pusher.joinable())
            pusher.join();
    });
    EXPECT_TRUE(pollUntil([&] {
        return other.count(QStringLiteral("SELECT count(*) FROM pg_locks WHERE ") + kHere
                   + QStringLiteral(" AND "
                                    "NOT granted AND classid = 0 AND objid = 501 AND objsubid = 1"))
            == 1;
    }));

    // The lock's session ends, and this session takes the lock the moment it
    // is free, spinning inside one statement; should the server's keeper
    // take it back first, its session ends once more.
    bool taken = false;
    for (int round = 0; round < 20 && !taken; ++round) {
        const QString keeper = other.value(QStringLiteral("SELECT pid FROM pg_locks WHERE ") + kHere
            + QStringLiteral(" AND granted AND "
                             "classid = 6582134 AND objid = 6385253 AND objsubid = 2"));
        if (keeper.isEmpty())
            continue;
        taken = other.yes(QStringLiteral(
            "SELECT CASE WHEN pg_terminate_backend(%1) THEN (WITH RECURSIVE t(got) AS (SELECT false UNION "
            "ALL SELECT pg_try_advisory_lock(%2) FROM t WHERE NOT got AND clock_timestamp() < "
            "statement_timestamp() + interval '2 s') SELECT bool_or(got) FROM t) END")
                              .arg(keeper, kOneServerKey));
    }
    ASSERT_TRUE(taken) << "the lock, the moment its session ended";

    EXPECT_NE(pushOne(ann, 502), 200) << "a write sent right after";
    ASSERT_TRUE(other.yes(QStringLiteral("SELECT pg_advisory_unlock(501)")));
    pusher.join();
    EXPECT_NE(inFlight.load(), 200) << "the write that was under way";
    EXPECT_EQ(ann.post(QStringLiteral("account/loginrecords2")).ec(), 200) << "reads go on";
    EXPECT_NE(pushOne(ann, 503), 200) << "a write while another holds the lock";
    for (qint64 id : { 501, 502, 503 })
        EXPECT_FALSE(stored(other, id)) << id;

    ASSERT_TRUE(other.yes(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kOneServerKey)));
    EXPECT_TRUE(pollUntil([&] { return pushOne(ann, 504) == 200; }, 30000));
    EXPECT_TRUE(stored(other, 504));
    EXPECT_EQ(other.count(QStringLiteral("SELECT count(*) FROM sync_bill")), 2);
}

// A server that takes the lock writes only once the commits of the one that
// held the database before have ended: one still under way holds the fence.
TEST(StoreRestartTest, AServerTakingTheLockWaitsForTheCommitsOfTheServerBefore)
{
    if (!postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL cluster given (DOVANE_TEST_PG)";
    ServerFixture fixture(Backend::Postgres);
    DatabaseSession before(fixture.config().database);
    ASSERT_TRUE(before.ok(QStringLiteral("SELECT pg_advisory_lock_shared(%1)").arg(kFenceKey)));

    std::atomic<bool> started { false };
    std::atomic<bool> ok { false };
    std::thread starting([&] {
        ok = fixture.start();
        started = true;
    });
    const auto joinStarting = qScopeGuard([&] {
        before.unlockAll();
        if (starting.joinable())
            starting.join();
    });
    // It has the lock and waits at the fence, and has written nothing.
    EXPECT_TRUE(pollUntil([&] {
        return before.count(QStringLiteral("SELECT count(*) FROM pg_locks WHERE ") + kHere
                   + QStringLiteral(" AND "
                                    "NOT granted AND mode = 'ExclusiveLock' AND classid = 6582134 "
                                    "AND objid = 6516589 AND objsubid = 2"))
            == 1;
    }));
    EXPECT_TRUE(
        before.yes(QStringLiteral("SELECT count(*) = 0 FROM pg_tables WHERE tablename = 'sync_bill'")));
    EXPECT_FALSE(started.load());

    ASSERT_TRUE(before.yes(QStringLiteral("SELECT pg_advisory_unlock_shared(%1)").arg(kFenceKey)));
    starting.join();
    ASSERT_TRUE(ok.load());
    const ShelfUser ann = makeShelfUser(fixture, QStringLiteral("ann"));
    EXPECT_EQ(pushOne(ann, 1), 200);
}

} // namespace
