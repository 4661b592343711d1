#include "server/server_fixture.h"
#include "server/shelf_test_support.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

    // A write can still be taken in the moment before the server sees its
    // lock's session gone; the second server comes once it holds it again.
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

} // namespace
