#include "core/database/database.h"
#include "core/database/db_schema.h"
#include "core/database/db_upgrade_progress.h"
#include "core/database/remark_tokenizer.h"
#include "database/bill_search_matches.h"
#include "database/period_bill_cache.h"
#include "database/period_sums_mark.h"
#include "db_test_env.h"
#include "test_paths.h"
#include "utils/money/dv_money_formatter.h"

#include <QProcess>
#include <QThread>

namespace {

class DatabaseTest : public DbTestEnv {
protected:
    static void makeFileOfAnOlderIndexSet(const QString &path);
    static void makeFileOfTheLastIndexSet(const QString &path);
};

// The layout of the file as SQLite reports it, one line per fact, in the
// order the objects were created.
QStringList describeSchema(SqlConnection &c)
{
    QStringList out;
    const auto objects
        = c.rawQuery(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid"));
    for (const Json &o : objects) {
        const QString type = fromStd(o["type"].get<std::string>());
        const QString name = fromStd(o["name"].get<std::string>());
        out << QStringLiteral("object %1 %2 on %3")
                   .arg(type, name, fromStd(o["tbl_name"].get<std::string>()));
        if (!o["sql"].is_null()) {
            QString sql = fromStd(o["sql"].get<std::string>());
            sql.replace(QLatin1String("\\"), QLatin1String("\\\\"))
                .replace(QLatin1String("\n"), QLatin1String("\\n"));
            out << QStringLiteral("sql ") + sql;
        }
        if (type != QLatin1String("table"))
            continue;
        for (const Json &col : c.rawQuery(QStringLiteral("PRAGMA table_info(") + name + QLatin1Char(')'))) {
            const QString dflt = col["dflt_value"].is_null() ? QStringLiteral("<null>")
                                                             : fromStd(col["dflt_value"].get<std::string>());
            out << QStringLiteral("column %1|%2|%3|%4|%5|%6")
                       .arg(col["cid"].get<std::int64_t>())
                       .arg(fromStd(col["name"].get<std::string>()), fromStd(col["type"].get<std::string>()))
                       .arg(col["notnull"].get<std::int64_t>())
                       .arg(dflt)
                       .arg(col["pk"].get<std::int64_t>());
        }
    }
    return out;
}

QStringList goldenSchema()
{
    QFile file(QStringLiteral(DOVANE_FIXTURES_DIR "/database/schema_964.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The ids of the search's first page for `keyword` in book 1.
QList<qint64> firstPageIds(SqlConnection &c, const QString &keyword)
{
    BillSearchQuery q;
    q.userId = QStringLiteral("me");
    q.keyword = keyword;
    q.bookIds = { 1 };
    SearchContext context;
    context.loginUserId = QStringLiteral("me");
    QList<qint64> ids;
    for (const Bill &b : bill_search_matches::_firstRows(c, q, {}, context, 100).slice.bills)
        ids << b.id;
    return ids;
}

TEST_F(DatabaseTest, NewFileHasExactlyTheCurrentSchema)
{
    ASSERT_FALSE(QFile::exists(dbPath()));
    const QStringList actual = onDb<QStringList>([](SqlConnection &c) { return describeSchema(c); });
    const QStringList golden = goldenSchema();
    ASSERT_FALSE(golden.isEmpty());
    for (int i = 0; i < std::max(actual.size(), golden.size()); ++i) {
        ASSERT_EQ(i < actual.size() ? actual[i] : QStringLiteral("<missing>"),
            i < golden.size() ? golden[i] : QStringLiteral("<extra>"))
            << "first difference at line " << i + 1;
    }
    EXPECT_TRUE(QFile::exists(dbPath()));
    EXPECT_EQ(onDb<int>([](SqlConnection &c) { return c.userVersion(); }), 964);
    EXPECT_EQ(onDb<QString>([](SqlConnection &c) {
        return fromStd(
            c.rawQuery(QStringLiteral("PRAGMA journal_mode")).front()["journal_mode"].get<std::string>());
    }),
        QStringLiteral("wal"));
}

TEST_F(DatabaseTest, StoredCurrentVersionRunsNoStep)
{
    sqlOn(dbPath(),
        { QStringLiteral("CREATE TABLE category (id INTEGER PRIMARY KEY)"),
            QStringLiteral("PRAGMA user_version = 964") });
    const QStringList tables = onDb<QStringList>([](SqlConnection &c) { return tablesOf(c); });
    EXPECT_EQ(tables, QStringList { QStringLiteral("category") });
}

// A file of a newer app is neither relabelled nor changed in any byte (not
// even its journal mode), whatever is asked of it, and every use says why.
TEST_F(DatabaseTest, NewerStoredVersionIsRefusedAndLeftUntouched)
{
    sqlOn(dbPath(),
        { QStringLiteral("CREATE TABLE category (id INTEGER PRIMARY KEY)"),
            QStringLiteral("INSERT INTO category VALUES (7)"), QStringLiteral("PRAGMA user_version = 970") });
    auto bytes = [this] {
        QFile f(dbPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            onDb<void>(
                [](SqlConnection &c) { c.execute(QStringLiteral("INSERT INTO category VALUES (8)")); });
            ADD_FAILURE() << "a newer file was opened";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), DbError::Kind::NewerVersion) << e.what();
            EXPECT_FALSE(e.isDamage()) << "a newer file must never be offered for repair";
        }
    }
    awaitTask(DBProvider::db().close());
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(QFile::exists(dbPath() + QStringLiteral("-wal")));
    EXPECT_EQ(sqlOn(dbPath(), { QStringLiteral("PRAGMA user_version") }).front().front().toInt(), 970);
}

TEST_F(DatabaseTest, FileInOldLocationIsMovedThenUpgraded)
{
    const QString old
        = QDir(dir.path() + QStringLiteral("/documents")).filePath(QStringLiteral("dovaneapp.db"));
    QDir().mkpath(QFileInfo(old).path());
    sqlOn(old,
        { QStringLiteral("CREATE TABLE user_bill (id INTEGER PRIMARY KEY, money NUMBER NOT NULL)"),
            QStringLiteral("CREATE TABLE category (id INTEGER PRIMARY KEY, name TEXT)"),
            QStringLiteral("INSERT INTO user_bill VALUES (7, 12.5)"),
            QStringLiteral("PRAGMA user_version = 963") });

    const auto tables = onDb<QStringList>([](SqlConnection &c) { return tablesOf(c); });
    EXPECT_TRUE(tables.contains(QStringLiteral("image_upload_trace")));
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(dbPath()));
    const auto rows = onDb<std::vector<Json>>(
        [](SqlConnection &c) { return c.rawQuery(QStringLiteral("SELECT id, money FROM user_bill")); });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["id"], 7);
}

TEST_F(DatabaseTest, FileInBothLocationsUsesTheNewOneAndLeavesTheOld)
{
    const QString old
        = QDir(dir.path() + QStringLiteral("/documents")).filePath(QStringLiteral("dovaneapp.db"));
    QDir().mkpath(QFileInfo(old).path());
    sqlOn(
        old, { QStringLiteral("CREATE TABLE old_marker (x)"), QStringLiteral("PRAGMA user_version = 964") });
    sqlOn(dbPath(),
        { QStringLiteral("CREATE TABLE category (id)"), QStringLiteral("PRAGMA user_version = 964") });
    const auto tables = onDb<QStringList>([](SqlConnection &c) { return tablesOf(c); });
    EXPECT_EQ(tables, QStringList { QStringLiteral("category") });
    EXPECT_TRUE(QFile::exists(old));
}

TEST_F(DatabaseTest, ConcurrentFirstOpensShareOneOpen)
{
    auto first = DBProvider::db().database();
    auto second = DBProvider::db().database();
    const int a = awaitTask(std::move(first));
    const int b = awaitTask(std::move(second));
    EXPECT_EQ(a, b);
    // Created once: a second creation would have failed nothing but the
    // file would not be at the current version with one set of tables.
    const auto tables = onDb<QStringList>([](SqlConnection &c) { return tablesOf(c); });
    EXPECT_EQ(tables.count(QStringLiteral("user_bill")), 1);
    EXPECT_EQ(awaitTask(DBProvider::db().database()), a) << "an open connection is reused";
}

TEST_F(DatabaseTest, CloseThenUseOpensAgainAndRecreatesADeletedFile)
{
    const int before = awaitTask(DBProvider::db().database());
    awaitTask(DBProvider::db().close());
    ASSERT_TRUE(QFile::remove(dbPath()));
    QFile::remove(dbPath() + QStringLiteral("-wal"));
    QFile::remove(dbPath() + QStringLiteral("-shm"));
    const int after = awaitTask(DBProvider::db().database());
    EXPECT_NE(before, after);
    EXPECT_TRUE(QFile::exists(dbPath()));
    EXPECT_EQ(onDb<QStringList>([](SqlConnection &c) { return tablesOf(c); }).size(),
        36); // with sqlite_sequence and the remark index's six
}

TEST_F(DatabaseTest, BodiesRunOffTheCallerThreadInIssueOrder)
{
    QThread *const caller = QThread::currentThread();
    auto thread = onDb<QThread *>([](SqlConnection &) { return QThread::currentThread(); });
    EXPECT_NE(thread, caller);

    onDb<void>([](SqlConnection &c) { c.execute(QStringLiteral("CREATE TABLE seq (n INTEGER)")); });
    // Issue writes and reads without awaiting in between: each read sees
    // exactly the writes issued before it.
    std::vector<QCoro::Task<int>> reads;
    std::vector<QCoro::Task<void>> writes;
    for (int i = 0; i < 20; ++i) {
        writes.push_back(DBProvider::db().run<void>(
            [i](SqlConnection &c) { c.execute(QStringLiteral("INSERT INTO seq VALUES (?)"), { i }); }));
        reads.push_back(DBProvider::db().run<int>(
            [](SqlConnection &c) { return int(c.rawQuery(QStringLiteral("SELECT n FROM seq")).size()); }));
    }
    for (int i = 0; i < 20; ++i) {
        awaitTask(std::move(writes[size_t(i)]));
        EXPECT_EQ(awaitTask(std::move(reads[size_t(i)])), i + 1);
    }
}

TEST_F(DatabaseTest, ErrorInABodyReachesTheCallerWithTheStatement)
{
    try {
        onDb<void>([](SqlConnection &c) { c.execute(QStringLiteral("SELECT * FROM no_such_table")); });
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbError::Kind::MissingTable);
        EXPECT_EQ(e.statement(), QStringLiteral("SELECT * FROM no_such_table"));
    }
    // The connection stays usable.
    EXPECT_EQ(onDb<int>([](SqlConnection &c) { return c.userVersion(); }), 964);
}

TEST_F(DatabaseTest, FailedOpenLeavesNothingOpenAndTheNextCallTriesAgain)
{
    {
        QFile f(dbPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    EXPECT_THROW(awaitTask(DBProvider::db().database()), DbError);
    EXPECT_EQ(QFileInfo(dbPath()).size(), 4096) << "a failed open changes nothing";
    ASSERT_TRUE(QFile::remove(dbPath()));
    EXPECT_NO_THROW(awaitTask(DBProvider::db().database()));
}

TEST_F(DatabaseTest, TransactionGuardRollsBackAThrowingBody)
{
    onDb<void>([](SqlConnection &c) { c.execute(QStringLiteral("CREATE TABLE t (n INTEGER)")); });
    EXPECT_THROW(onDb<void>([](SqlConnection &c) {
        c.transaction([&] {
            c.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
            throw std::runtime_error("stop");
        });
    }),
        std::runtime_error);
    EXPECT_EQ(
        onDb<int>([](SqlConnection &c) { return int(c.rawQuery(QStringLiteral("SELECT * FROM t")).size()); }),
        0);
    EXPECT_FALSE(onDb<bool>([](SqlConnection &c) { return c.inTransaction(); }));
}

TEST_F(DatabaseTest, NamesThatAreNotPlainIdentifiersAreRefused)
{
    EXPECT_THROW(onDb<int>([](SqlConnection &c) {
        return int(c.query(QStringLiteral("category; DROP TABLE x")).size());
    }),
        std::invalid_argument);
    EXPECT_THROW(onDb<qint64>([](SqlConnection &c) {
        return c.insert(QStringLiteral("category"), Json { { "name) VALUES (1); --", 1 } });
    }),
        std::invalid_argument);
}

TEST_F(DatabaseTest, AJobIssuedAfterTheThreadStoppedFailsInsteadOfHanging)
{
    auto provider = DBProvider::createForFile(dir.filePath(QStringLiteral("stopping.db")));
    std::function<int(SqlConnection &)> before = [](SqlConnection &c) {
        c.execute(QStringLiteral("CREATE TABLE t (n INTEGER)"));
        return 1;
    };
    auto issuedBefore = provider->run<int>(std::move(before));
    provider->stop();
    EXPECT_EQ(awaitTask(std::move(issuedBefore), 5000), 1) << "what was issued before the stop still runs";

    std::function<int(SqlConnection &)> after = [](SqlConnection &) { return 2; };
    try {
        awaitTask(provider->run<int>(std::move(after)), 5000);
        ADD_FAILURE() << "a job after the stop gave a value";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Stopped);
        EXPECT_FALSE(e.isDamage()) << "a stopped thread says nothing about the file";
    }
}

// A file of this version written with an older index set: its bills, two
// of them tagged, and the three indexes of an earlier release.
void DatabaseTest::makeFileOfAnOlderIndexSet(const QString &path)
{
    QStringList sql { DbSchema::_createBillSql() };
    for (int i = 1; i <= 300; ++i)
        sql << QStringLiteral("INSERT INTO user_bill (id, userid, type, money, status, time, bookid, extra) "
                              "VALUES (%1, 'me', 0, %2, 1, %3, 1, %4)")
                   .arg(i)
                   .arg(i * 1.25)
                   .arg(1700000000 + i * 3600)
                   .arg(i <= 2 ? QStringLiteral("'{\"tags\":[\"t%1\"]}'").arg(i) : QStringLiteral("NULL"));
    sql << QStringLiteral("CREATE INDEX user_bill_book_time ON user_bill (bookid, time)")
        << QStringLiteral("CREATE INDEX user_bill_user_time ON user_bill (userid, time)")
        << QStringLiteral("CREATE INDEX user_bill_status ON user_bill (status)")
        << QStringLiteral("PRAGMA user_version = 964");
    sqlOn(path, sql);
}

// What a file holds that an index build must never change, and whether its
// index set is current.
struct FileFacts {
    qint64 bills = 0;
    double money = 0;
    qint64 tagRows = 0;
    bool indexesCurrent = false;
    bool operator==(const FileFacts &) const = default;
};

FileFacts factsOf(SqlConnection &c)
{
    FileFacts f;
    const Json sums
        = c.rawQuery(QStringLiteral("SELECT count(*) AS n, total(money) AS m FROM user_bill")).front();
    f.bills = sums["n"].get<qint64>();
    f.money = sums["m"].get<double>();
    const bool hasTagTable
        = !c.rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name='user_bill_tag'")).empty();
    if (hasTagTable)
        f.tagRows = c.rawQuery(QStringLiteral("SELECT count(*) AS n FROM user_bill_tag"))
                        .front()["n"]
                        .get<qint64>();
    f.indexesCurrent = DbSchema::billIndexesCurrent(c);
    return f;
}

// Quitting while the opener rebuilds the indexes: the build stops where it
// is, every bill stays, and the next start builds only what is left.
TEST_F(DatabaseTest, AQuitDuringTheIndexBuildLosesNothingAndTheNextStartFinishesIt)
{
    makeFileOfAnOlderIndexSet(dbPath());
    std::vector<std::pair<int, int>> shown;
    QObject watching;
    QObject::connect(&DbUpgradeProgress::instance(), &DbUpgradeProgress::changed, &watching, [&shown] {
        shown.emplace_back(DbUpgradeProgress::instance().step(), DbUpgradeProgress::instance().steps());
    });

    int firstSteps = 0;
    {
        auto provider = DBProvider::createForFile(dbPath());
        DBProvider *p = provider.get();
        // The user quits as the third step begins.
        provider->setUpgradeObserver([p, &firstSteps](int step, int steps) {
            firstSteps = steps;
            if (step == 3)
                p->interruptUpgrade();
        });
        const FileFacts cut = awaitTask(provider->run<FileFacts>(factsOf));
        EXPECT_EQ(cut.bills, 300);
        EXPECT_FALSE(cut.indexesCurrent) << "the build went on past the quit";
        provider->stop();
    }
    ASSERT_GT(firstSteps, 3);
    // The window saw each step that began, in order, then the end.
    ASSERT_TRUE(pumpUntil([&shown] { return !shown.empty() && shown.back() == std::make_pair(0, 0); }));
    EXPECT_EQ(shown,
        (std::vector<std::pair<int, int>> {
            { 1, firstSteps }, { 2, firstSteps }, { 3, firstSteps }, { 0, 0 } }));

    shown.clear();
    auto next = DBProvider::createForFile(dbPath());
    const FileFacts done = awaitTask(next->run<FileFacts>(factsOf));
    EXPECT_EQ(done, (FileFacts { 300, 300 * 301 / 2 * 1.25, 2, true }));
    ASSERT_TRUE(pumpUntil([&shown] { return !shown.empty() && shown.back() == std::make_pair(0, 0); }));
    EXPECT_EQ(shown.front(), std::make_pair(1, firstSteps - 2)) << "the two finished steps ran again";
    next->stop();
}

// A file of the last releases' index sets: every index they held (the sums
// index in its older order, the full status index, the plain and rich rows'
// and the time index, the book and remark index, the category index without
// amounts) and the tag table with the older delete trigger. A few remarks,
// one of them kept as bytes.
void DatabaseTest::makeFileOfTheLastIndexSet(const QString &path)
{
    QStringList sql { DbSchema::_createBillSql(), DbSchema::_createCategorySql(), DbSchema::_createTagSql() };
    const auto remarkOf = [](int i) {
        switch (i) {
        case 7:
            return QStringLiteral("'paid 2.50'");
        case 9:
            return QStringLiteral("CAST('2.50' AS BLOB)");
        case 11:
            return QStringLiteral("'Paid twice'");
        default:
            return QStringLiteral("NULL");
        }
    };
    for (int i = 1; i <= 300; ++i)
        sql << QStringLiteral(
            "INSERT INTO user_bill (id, userid, type, money, status, time, bookid, extra, "
            "images, assetid, fromid, targetid, cateid, remark) VALUES (%1, 'me', %2, %3, 1, %4, 1, %5, %6, "
            "701, -1, -1, %7, %8)")
                   .arg(i)
                   .arg(i % 3 == 0 ? Bill::Income : Bill::Spend)
                   .arg(i * 1.25)
                   .arg(1700000000 + i * 3600)
                   .arg(i <= 2 ? QStringLiteral("'{\"tags\":[\"t%1\"]}'").arg(i) : QStringLiteral("NULL"))
                   .arg(i % 50 == 0 ? QStringLiteral("'[\"a.jpg\"]'") : QStringLiteral("NULL"))
                   .arg(i % 4 == 0 ? QStringLiteral("NULL") : QString::number(800 + i % 4))
                   .arg(remarkOf(i));
    const QString plain = QStringLiteral("typeof(images)='null'");
    sql << QStringLiteral(
        "CREATE INDEX user_bill_book_time ON user_bill (bookid, time, packid, status, type, "
        "cateid, money, remark, extra, userid, username, images)")
        << QStringLiteral("CREATE INDEX user_bill_time ON user_bill (time)")
        << QStringLiteral("CREATE INDEX user_bill_status ON user_bill (status)")
        << QStringLiteral(
               "CREATE INDEX user_bill_plain ON user_bill (bookid, type, status, money, time) WHERE ")
            + plain
        << QStringLiteral("CREATE INDEX user_bill_rich ON user_bill (bookid, time) WHERE NOT ") + plain
        << QStringLiteral("CREATE INDEX user_bill_book_remark ON user_bill (bookid, remark, money) WHERE "
                          "typeof(money)!='null'")
        << QStringLiteral("CREATE INDEX user_bill_sums ON user_bill ((" DOVANE_PERIOD_SUMS_MARK
                          "), bookid, time, status, type, money, assetid, fromid, targetid)")
        << QStringLiteral("CREATE INDEX user_bill_book_cate ON user_bill (bookid, cateid) WHERE "
                          "typeof(cateid)!='null'")
        << QStringLiteral("CREATE TABLE user_bill_tag (billid INTEGER NOT NULL, bookid, tagid)")
        << QStringLiteral("INSERT INTO user_bill_tag VALUES (1, 1, 't1'), (2, 1, 't2')")
        << QStringLiteral("CREATE TRIGGER user_bill_tag_delete AFTER DELETE ON user_bill BEGIN DELETE FROM "
                          "user_bill_tag WHERE billid=old.id; END")
        << QStringLiteral("PRAGMA user_version = 964");
    sqlOn(path, sql);
}

// The opener leaves such a file with exactly the current set; its rows, its
// tag rows and the home's figures read through the new indexes are the
// table's own; and a deleted bill still takes its tag rows along.
TEST_F(DatabaseTest, AFileOfTheLastIndexSetEndsWithTheCurrentSetAndTheSameFigures)
{
    makeFileOfTheLastIndexSet(dbPath());
    StatSet expected;
    for (int i = 1; i <= 300; ++i)
        (i % 3 == 0 ? expected.pureIncome : expected.pureSpend) += i * 1.25;

    auto provider = DBProvider::createForFile(dbPath());
    const FileFacts facts = awaitTask(provider->run<FileFacts>(factsOf));
    EXPECT_EQ(facts, (FileFacts { 300, 300 * 301 / 2 * 1.25, 2, true }));
    const QStringList indexes = awaitTask(provider->run<QStringList>([](SqlConnection &c) {
        QStringList names;
        for (const Json &row : c.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' "
                                                         "AND tbl_name='user_bill' ORDER BY name")))
            names << fromStd(row["name"].get<std::string>());
        return names;
    }));
    EXPECT_EQ(indexes,
        (QStringList { QStringLiteral("user_bill_book_cate"), QStringLiteral("user_bill_book_odd_remark"),
            QStringLiteral("user_bill_book_time"), QStringLiteral("user_bill_status"),
            QStringLiteral("user_bill_sums") }));

    // The keywords the new indexes serve find what they found: an amount
    // (under categories and none, in a remark, in a remark kept as bytes)
    // and a remark in any case.
    DVMoneyFormatter::initFromNative(); // the start-up step that fixes "." and ","
    const auto found = [&provider](const char *keyword) {
        return awaitTask(provider->run<QList<qint64>>(
            [keyword](SqlConnection &c) { return firstPageIds(c, QString::fromUtf8(keyword)); }));
    };
    EXPECT_EQ(found("2.5"), (QList<qint64> { 9, 7, 2 }));
    EXPECT_EQ(found("5"), (QList<qint64> { 9, 7, 4 }));
    EXPECT_EQ(found("paid"), (QList<qint64> { 11, 7 }));

    const PeriodBillCache::Sums sums = awaitTask(provider->run<PeriodBillCache::Sums>([](SqlConnection &c) {
        return PeriodBillCache::sumsOn(
            c, QStringLiteral("me"), 1, BillTimeRange { 1700000000, 1700000000 + 301 * 3600 });
    }));
    ASSERT_TRUE(sums && sums->exact);
    EXPECT_EQ(sums->bills, 300);
    EXPECT_DOUBLE_EQ(sums->total.pureSpend, expected.pureSpend);
    EXPECT_DOUBLE_EQ(sums->total.pureIncome, expected.pureIncome);

    const qint64 tagRows = awaitTask(provider->run<qint64>([](SqlConnection &c) {
        c.execute(QStringLiteral("DELETE FROM user_bill WHERE id IN (1, 3)"));
        return c.rawQuery(QStringLiteral("SELECT count(*) AS n FROM user_bill_tag"))
            .front()["n"]
            .get<qint64>();
    }));
    EXPECT_EQ(tagRows, 1) << "the tagged bill's rows went with it, the other's stayed";
    provider->stop();
}

// A file as the release before left it: the tag table, the remark index and
// their triggers as they are now, the kind of each bill worked out by the
// sums index over the row. The opener makes the bill table anew with the
// kind stored; nothing else is rebuilt, every bill and side row stays, the
// triggers still keep the side tables, and the figures and keywords read
// what they read.
TEST_F(DatabaseTest, AFileWithoutTheStoredKindIsMadeAnewWithItsBillsAndSideTables)
{
    struct Row {
        int id;
        int type;
        const char *extra;
        const char *images;
        const char *remark;
        BillRowKind kind;
    };
    const std::vector<Row> rows {
        { 1, Bill::Spend, nullptr, nullptr, "coffee beans", BillRowKind::Summed },
        { 2, Bill::Income, R"({"tags":["t1"]})", nullptr, nullptr, BillRowKind::Summed },
        { 3, 3, nullptr, nullptr, "paid back", BillRowKind::Plain },
        { 4, Bill::Spend, R"({"baoxiaoed":1})", nullptr, "coffee again", BillRowKind::Plain },
        { 5, Bill::Spend, R"({"tags":["t2"]})", R"(["a.jpg"])", nullptr, BillRowKind::Rich },
        { 6, 5, nullptr, nullptr, nullptr, BillRowKind::Rich },
    };
    const auto text = [](const char *v) { return v ? QVariant(QString::fromUtf8(v)) : QVariant(); };
    onDb<void>([&](SqlConnection &c) {
        for (const Row &r : rows)
            c.execute(
                QStringLiteral("INSERT INTO user_bill (id, userid, type, money, status, time, bookid, "
                               "extra, images, remark, assetid) VALUES (?, 'me', ?, ?, 1, ?, 1, ?, ?, ?, "
                               "701)"),
                { r.id, r.type, r.id * 1.25, 1700000000 + r.id * 3600, text(r.extra), text(r.images),
                    text(r.remark) });
        remark_tokenizer::catchUp(c);
    });
    const auto sideRows = [](SqlConnection &c) {
        QStringList out;
        for (const Json &row :
            c.rawQuery(QStringLiteral("SELECT billid || ':' || tagid AS r FROM user_bill_tag ORDER BY 1")))
            out << fromStd(row["r"].get<std::string>());
        for (const Json &row : c.rawQuery(QStringLiteral("SELECT rowid AS r FROM user_bill_text ORDER BY 1")))
            out << QString::number(row["r"].get<qint64>());
        return out;
    };
    const QStringList before = onDb<QStringList>(sideRows);
    ASSERT_EQ(before, (QStringList { "2:t1", "5:t2", "1", "3", "4" }));
    awaitTask(DBProvider::db().close());
    sqlOn(dbPath(),
        { QStringLiteral("DROP INDEX user_bill_sums"),
            QStringLiteral("ALTER TABLE user_bill DROP COLUMN " DOVANE_BILL_ROW_KIND_COLUMN),
            QStringLiteral("CREATE INDEX user_bill_sums ON user_bill ((" DOVANE_BILL_ROW_KIND
                           "), bookid, type, time, status, money, assetid, fromid, targetid, cateid, "
                           "platform, images)") });

    int steps = 0;
    auto provider = DBProvider::createForFile(dbPath());
    provider->setUpgradeObserver([&steps](int, int all) { steps = all; });
    const auto kinds = awaitTask(provider->run<std::vector<Json>>([](SqlConnection &c) {
        return c.rawQuery(
            QStringLiteral("SELECT id, " DOVANE_BILL_ROW_KIND_COLUMN " AS k, (" DOVANE_BILL_ROW_KIND
                           ") AS e FROM user_bill ORDER BY id"));
    }));
    EXPECT_EQ(steps, 6) << "the table, then its five indexes; the tag table and remark index stay";
    ASSERT_EQ(kinds.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(kinds[i]["id"], rows[i].id);
        EXPECT_EQ(kinds[i]["k"], int(rows[i].kind)) << "bill " << rows[i].id;
        EXPECT_EQ(kinds[i]["e"], int(rows[i].kind)) << "bill " << rows[i].id;
    }
    EXPECT_EQ(awaitTask(provider->run<QStringList>(sideRows)), before);
    EXPECT_TRUE(
        awaitTask(provider->run<bool>([](SqlConnection &c) { return DbSchema::billIndexesCurrent(c); })));

    const PeriodBillCache::Sums sums = awaitTask(provider->run<PeriodBillCache::Sums>([](SqlConnection &c) {
        return PeriodBillCache::sumsOn(
            c, QStringLiteral("me"), 1, BillTimeRange { 1700000000, 1700000000 + 7 * 3600 });
    }));
    ASSERT_TRUE(sums);
    EXPECT_EQ(sums->bills, 6);
    EXPECT_DOUBLE_EQ(sums->total.pureIncome, 2.5);
    DVMoneyFormatter::initFromNative();
    const QList<qint64> coffee = awaitTask(provider->run<QList<qint64>>(
        [](SqlConnection &c) { return firstPageIds(c, QStringLiteral("coffee")); }));
    EXPECT_EQ(coffee, (QList<qint64> { 4, 1 }));

    // The triggers came back with the table: a new tagged bill gets its tag
    // row and its remark noted, a deleted one takes its tag row along, and a
    // new row's kind is worked out as it is written.
    const auto after = awaitTask(provider->run<std::vector<Json>>([](SqlConnection &c) {
        c.execute(
            QStringLiteral("INSERT INTO user_bill (id, userid, type, money, status, time, bookid, extra, "
                           "remark) VALUES (7, 'me', 0, 9.5, 1, 1700090000, 1, '{\"tags\":[\"t3\"]}', "
                           "'tea')"));
        c.execute(QStringLiteral("DELETE FROM user_bill WHERE id=2"));
        return c.rawQuery(
            QStringLiteral("SELECT (SELECT group_concat(billid || ':' || tagid) FROM user_bill_tag) AS tags, "
                           "(SELECT group_concat(id) FROM user_bill_text_todo) AS todo, "
                           "(SELECT " DOVANE_BILL_ROW_KIND_COLUMN " FROM user_bill WHERE id=7) AS k"));
    }));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]["tags"], "5:t2,7:t3");
    EXPECT_EQ(after[0]["todo"], "7");
    EXPECT_EQ(after[0]["k"], int(BillRowKind::Summed));

    // A row read whole carries the kind; written back it is worked out anew.
    const auto rewritten = awaitTask(provider->run<std::vector<Json>>([](SqlConnection &c) {
        Json row = c.query(QStringLiteral("user_bill"), QStringLiteral("id=7")).front();
        row["images"] = R"(["b.jpg"])";
        c.insert(QStringLiteral("user_bill"), row, true);
        c.update(QStringLiteral("user_bill"), row, QStringLiteral("id=7"), {});
        return c.query(QStringLiteral("user_bill"), QStringLiteral("id=7"));
    }));
    ASSERT_EQ(rewritten.size(), 1u);
    EXPECT_EQ(rewritten[0][DOVANE_BILL_ROW_KIND_COLUMN], int(BillRowKind::Rich));
    provider->stop();
}

} // namespace

// The app's exit path after the database was opened: the process ends with
// status 0 (the provider's static outlived QtSql's teardown before).
TEST_F(DatabaseTest, QuitAfterOpeningExitsCleanly)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DOVANE_DATA_DIR"), dir.path());
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(DOVANE_PROBE), { QStringLiteral("exit") });
    ASSERT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(dbPath())) << "the probe opened the database";
}
