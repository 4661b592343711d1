#include "server/server_fixture.h"
#include "store/migrations.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace {

class StoreTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::Postgres && !postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL cluster given (DOVANE_TEST_PG)";
        fixture = std::make_unique<ServerFixture>(GetParam());
        ASSERT_TRUE(fixture->start());
    }
    Store &store() { return fixture->server().context().store; }
    std::unique_ptr<ServerFixture> fixture;
};

TEST_P(StoreTest, AFailedBodyLeavesNothingAndTheNextOneCommits)
{
    EXPECT_THROW(store().transaction(Store::Kind::Write,
                     [](Sql &s) {
                         s.exec(QStringLiteral("INSERT INTO id_counters (name, value) VALUES (?, ?)"),
                             { QStringLiteral("a"), 1 });
                         throw StoreError("stop");
                     }),
        StoreError);
    // A broken statement fails its transaction the same way.
    EXPECT_THROW(store().transaction(Store::Kind::Write,
                     [](Sql &s) {
                         s.exec(QStringLiteral("INSERT INTO id_counters (name, value) VALUES (?, ?)"),
                             { QStringLiteral("b"), 1 });
                         s.exec(QStringLiteral("INSERT INTO no_such_table (x) VALUES (?)"), { 1 });
                     }),
        StoreError);
    store().transaction(Store::Kind::Write, [](Sql &s) {
        s.exec(QStringLiteral("INSERT INTO id_counters (name, value) VALUES (?, ?)"),
            { QStringLiteral("c"), 1 });
    });
    Sql sql = store().plain();
    std::set<QString> names;
    for (const Row &r : sql.select(QStringLiteral("SELECT name FROM id_counters")))
        names.insert(r.value(QStringLiteral("name")).toString());
    EXPECT_EQ(names, (std::set<QString> { QStringLiteral("c") }));
}

// A commit the database refuses (here a key checked only at commit) fails
// its transaction: never a write that seemed to go through.
TEST_P(StoreTest, ACommitTheDatabaseRefusesFailsItsTransaction)
{
    if (GetParam() != Backend::Postgres)
        GTEST_SKIP() << "a key checked at commit is PostgreSQL's";
    store().plain().exec(
        QStringLiteral("CREATE TABLE commit_checked (id INTEGER PRIMARY KEY DEFERRABLE INITIALLY DEFERRED)"));
    EXPECT_THROW(store().transaction(Store::Kind::Write,
                     [](Sql &s) {
                         s.exec(QStringLiteral("INSERT INTO commit_checked (id) VALUES (?), (?)"), { 1, 1 });
                     }),
        StoreError);
    store().transaction(Store::Kind::Write,
        [](Sql &s) { s.exec(QStringLiteral("INSERT INTO commit_checked (id) VALUES (?)"), { 2 }); });
    std::set<qint64> ids;
    for (const Row &r : store().plain().select(QStringLiteral("SELECT id FROM commit_checked")))
        ids.insert(r.value(QStringLiteral("id")).toLongLong());
    EXPECT_EQ(ids, std::set<qint64> { 2 });
}

TEST_P(StoreTest, ConcurrentWritersEachGetTheirOwnIds)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    std::vector<std::vector<qint64>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t, &got] {
            for (int i = 0; i < kEach; ++i)
                store().transaction(Store::Kind::Write,
                    [&](Sql &s) { got[size_t(t)].push_back(s.nextId(QStringLiteral("shared"), 1)); });
        });
    for (std::thread &th : threads)
        th.join();
    std::set<qint64> all;
    for (const auto &ids : got)
        all.insert(ids.begin(), ids.end());
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), kThreads * kEach);
}

TEST_P(StoreTest, SchemaStepsRunOnceAcrossRestarts)
{
    const QString token = fixture->registerUser(QStringLiteral("ann@example.org"), QStringLiteral("pw"));
    ASSERT_FALSE(token.isEmpty());
    Sql before = store().plain();
    const int steps = before.one(QStringLiteral("SELECT COUNT(*) AS n FROM schema_migrations"))
                          ->value(QStringLiteral("n"))
                          .toInt();
    EXPECT_EQ(steps, int(Migrations::all().size()));

    fixture->stop();
    ASSERT_TRUE(fixture->start());
    Sql after = store().plain();
    EXPECT_EQ(after.one(QStringLiteral("SELECT COUNT(*) AS n FROM schema_migrations"))
                  ->value(QStringLiteral("n"))
                  .toInt(),
        steps);
    TestClient c = fixture->client();
    c.setToken(token);
    EXPECT_EQ(c.post(QStringLiteral("account/loginrecords2")).ec(), 200);
}

// SQLite's log is copied into the database file by the store itself, not
// left to grow until a writer pays for the copy in the middle of a request.
TEST_P(StoreTest, WritesReachTheSqliteFileWithoutARequestCheckpointing)
{
    if (GetParam() != Backend::Sqlite)
        GTEST_SKIP() << "PostgreSQL keeps its own log";
    const QString path = fixture->config().database.sqlitePath;
    const qint64 before = QFileInfo(path).size();
    const QString filler(1000, QLatin1Char('x'));
    for (int t = 0; t < 40; ++t)
        store().transaction(Store::Kind::Write, [&](Sql &s) {
            for (int i = 0; i < 50; ++i)
                s.exec(QStringLiteral("INSERT INTO id_counters (name, value) VALUES (?, ?)"),
                    { filler + QString::number(t * 50 + i), i });
        });
    // Two thousand rows of a kilobyte: well past what the file held, and
    // far below what a writer would copy over by itself.
    pollUntil([&] { return QFileInfo(path).size() >= before + 1000 * 1000; }, 60000);
    EXPECT_GE(QFileInfo(path).size(), before + 1000 * 1000);
}

// Writes queued behind a held one on SQLite: those of callers who are not
// signed in (a crowd's registrations and sign-ins) let devices' writes go
// ahead, but only a few times in a row, so they are never left waiting.
TEST_P(StoreTest, QueuedWritesOfCallersNotSignedInYieldAFewTimesInARow)
{
    if (GetParam() != Backend::Sqlite)
        GTEST_SKIP() << "PostgreSQL has no one write lock";
    using Turn = Store::Turn;
    struct Case {
        const char *name;
        std::vector<Turn> queued; // in the order they come
        std::string order; // bodies run, 'f' first, 'y' yields
    };
    const std::vector<Case> cases {
        { "a device's write goes before the crowd's",
            { Turn::Yields, Turn::Yields, Turn::Yields, Turn::First }, "fyyy" },
        { "the crowd's write goes after four devices' writes",
            { Turn::Yields, Turn::First, Turn::First, Turn::First, Turn::First, Turn::First, Turn::First },
            "ffffyff" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::mutex m;
        std::condition_variable cv;
        bool release = false;
        bool holding = false;
        std::string order;
        std::thread holder([&] {
            store().transaction(Store::Kind::Write, [&](Sql &) {
                std::unique_lock<std::mutex> lock(m);
                holding = true;
                cv.notify_all();
                cv.wait(lock, [&] { return release; });
            });
        });
        {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return holding; });
        }
        std::vector<std::thread> writers;
        for (size_t i = 0; i < c.queued.size(); ++i) {
            const Turn turn = c.queued[i];
            writers.emplace_back([&, turn] {
                store().transaction(
                    Store::Kind::Write,
                    [&](Sql &) {
                        std::lock_guard<std::mutex> lock(m);
                        order += turn == Turn::First ? 'f' : 'y';
                    },
                    turn);
            });
            // Each waits before the next comes.
            pollUntil([&] { return store().writersWaiting() == int(i + 1); }, 10000);
            EXPECT_EQ(store().writersWaiting(), int(i + 1));
        }
        {
            std::lock_guard<std::mutex> lock(m);
            release = true;
        }
        cv.notify_all();
        holder.join();
        for (std::thread &w : writers)
            w.join();
        EXPECT_EQ(order, c.order);
    }
}

// One server per database: a second refuses to start while the first runs,
// and one starts once the first has stopped. On SQLite the data folder's
// lock refuses it (the database lives in the folder); on PostgreSQL, whose
// change numbers are kept in order by the server process, the database's
// own lock does, for a server with a data folder of its own.
TEST_P(StoreTest, ASecondServerOnOneDatabaseStartsOnlyAfterTheFirstStopped)
{
    QTemporaryDir otherDir;
    ServerConfig config = fixture->config();
    if (GetParam() == Backend::Postgres) {
        config.dataDir = otherDir.path();
        config.database.sqlitePath.clear();
        config.logFile.clear();
        ASSERT_TRUE(config.finish().isEmpty());
    }
    {
        DovaneServer second(config);
        QString error;
        EXPECT_FALSE(second.start(&error));
        EXPECT_TRUE(error.contains(GetParam() == Backend::Postgres
                ? QStringLiteral("another dovane-server is using this database")
                : QStringLiteral("another dovane-server (process %1) is using the data folder")
                      .arg(QCoreApplication::applicationPid())))
            << error.toStdString();
    }
    fixture->stop();
    DovaneServer after(config);
    QString error;
    EXPECT_TRUE(after.start(&error)) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
    [](const auto &info) { return std::string(backendName(info.param)); });

} // namespace
