/*
 * Checks, against real files in the test folder, which states of the database count as damaged and
 * what a repair leaves behind. Each test puts the file at dbPath() into some state and asks
 * checkDBMalformed() or repairDBMalformed() about it; the repair tests then look at what was set
 * aside and at the new database. The sync hooks only append their names to calls, which shows
 * whether the repair reached them and in which order.
 */
#include "core/database/sqlite_malformed_checker.h"
#include "db_test_env.h"

namespace {

class MalformedCheckerTest : public DbTestEnv {
protected:
    void SetUp() override
    {
        DbTestEnv::SetUp();
        SqliteMalformedChecker::setSyncHooks(
            { [this] { calls << QStringLiteral("reset"); }, [this] { calls << QStringLiteral("sync"); } });
    }
    void TearDown() override
    {
        // The hooks capture this, so they are cleared before the fixture goes away; a later call
        // would otherwise write to a destroyed list.
        SqliteMalformedChecker::setSyncHooks({});
        DbTestEnv::TearDown();
    }
    QStringList asideFiles() const
    {
        // QDir::Files leaves folders out, so a folder that was moved aside does not show up here.
        return QDir(dir.path()).entryList({ QStringLiteral("dovaneapp.db.damaged-*") }, QDir::Files);
    }
    static QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened gives an empty array, the same result as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QByteArray &bytes)
    {
        QFile f(dbPath());
        // A failed ASSERT leaves only this helper, not the test that called it. Opening with
        // WriteOnly also drops the old contents.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A real database with some rows, closed cleanly (nothing left in a journal).
    void makeFilledDatabase()
    {
        // The names take 7 to 9 bytes times 20 in UTF-8, about 33 KB over 200 rows, so the table
        // spreads over many pages.
        onDb<void>([](SqlConnection &c) {
            for (int i = 0; i < 200; ++i)
                c.execute(QStringLiteral("INSERT INTO category (id, name) VALUES (?, ?)"),
                    { i, QStringLiteral("分类%1").arg(i).repeated(20) });
        });
        awaitTask(DBProvider::db().close());
    }

    QStringList calls;
};

TEST_F(MalformedCheckerTest, ReadableDatabasesAreNotDamaged)
{
    // A category table without rows must not be mistaken for a missing one, which does count as
    // damage below.
    EXPECT_FALSE(awaitTask(SqliteMalformedChecker::checkDBMalformed())) << "new, empty category table";
    makeFilledDatabase();
    EXPECT_FALSE(awaitTask(SqliteMalformedChecker::checkDBMalformed())) << "with rows";
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(MalformedCheckerTest, DamagedFilesAreReported)
{
    struct Case {
        const char *name;
        std::function<void()> make;
    };
    const Case cases[] = {
        { "not an SQLite file",
            [this] { writeFile(QByteArray("this is a text file, not a database\n").repeated(200)); } },
        { "truncated file",
            [this] {
                makeFilledDatabase();
                // Keeps the first 12288 bytes. The SQLite header at the start stays intact, so the
                // file still begins like a real database.
                QFile f(dbPath());
                ASSERT_TRUE(f.resize(3 * 4096));
            } },
        { "a broken page that only a check of the whole file meets",
            [this] { makeFileWithBrokenBillPage(); } },
        { "no category table",
            [this] {
                // Version 964 is what a freshly made database reports in the repair test, so the
                // version gives no hint that the table is missing.
                sqlOn(dbPath(),
                    { QStringLiteral("CREATE TABLE user_bill (id INTEGER PRIMARY KEY)"),
                        QStringLiteral("PRAGMA user_version = 964") });
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left the shared connection open, and it must not hold a file
        // that is about to be deleted.
        awaitTask(DBProvider::db().close());
        // The trailing * also catches SQLite's -journal and -wal files, which could otherwise be
        // applied to the next case's file of the same name.
        for (const QString &f : QDir(dir.path()).entryList({ QStringLiteral("dovaneapp.db*") }, QDir::Files))
            QFile::remove(dir.filePath(f));
        c.make();
        EXPECT_TRUE(awaitTask(SqliteMalformedChecker::checkDBMalformed()));
    }
}

TEST_F(MalformedCheckerTest, RepairMovesTheDamagedFileAsideAndStartsAfresh)
{
    const QByteArray garbage = QByteArray("garbage!").repeated(1000);
    writeFile(garbage);
    ASSERT_TRUE(awaitTask(SqliteMalformedChecker::checkDBMalformed()));

    const QString aside = awaitTask(SqliteMalformedChecker::repairDBMalformed());
    EXPECT_EQ(calls, (QStringList { QStringLiteral("reset"), QStringLiteral("sync") }));
    // Must be an ASSERT, because front() on an empty list below would be undefined.
    ASSERT_EQ(asideFiles().size(), 1);
    EXPECT_EQ(QFileInfo(aside).fileName(), asideFiles().front());
    EXPECT_EQ(bytesOf(aside), garbage) << "the damaged file is kept byte for byte";

    EXPECT_FALSE(awaitTask(SqliteMalformedChecker::checkDBMalformed()));
    EXPECT_EQ(onDb<int>([](SqlConnection &c) { return c.userVersion(); }), 964);
    // A schema change that adds or drops a table has to change this count too.
    EXPECT_EQ(onDb<QStringList>([](SqlConnection &c) { return tablesOf(c); }).size(), 36);
}

// A folder where the file belongs never opens, however often it is retried:
// it is reported like a damaged file, and the repair moves it aside.
TEST_F(MalformedCheckerTest, AFolderInPlaceOfTheFileIsReportedAndRepaired)
{
    awaitTask(DBProvider::db().close());
    QFile::remove(dbPath());
    // mkpath() cannot make a folder where a file of that name exists, hence the remove() before
    // it.
    ASSERT_TRUE(QDir().mkpath(dbPath()));
    ASSERT_TRUE(QFile(dbPath() + QStringLiteral("/inside.txt")).open(QIODevice::WriteOnly));
    EXPECT_TRUE(awaitTask(SqliteMalformedChecker::checkDBMalformed()));

    const QString aside = awaitTask(SqliteMalformedChecker::repairDBMalformed());
    // Checked through the returned path, since asideFiles() lists no folders.
    EXPECT_TRUE(QFileInfo(aside).isDir()) << aside.toStdString();
    EXPECT_TRUE(QFileInfo::exists(aside + QStringLiteral("/inside.txt"))) << "its contents are kept";
    EXPECT_FALSE(awaitTask(SqliteMalformedChecker::checkDBMalformed()));
    EXPECT_TRUE(QFileInfo(dbPath()).isFile());
    EXPECT_EQ(onDb<int>([](SqlConnection &c) { return c.userVersion(); }), 964);
}

TEST_F(MalformedCheckerTest, RepairWithoutAFileStillResetsAndSyncs)
{
    EXPECT_EQ(awaitTask(SqliteMalformedChecker::repairDBMalformed()), QString());
    EXPECT_EQ(calls, (QStringList { QStringLiteral("reset"), QStringLiteral("sync") }));
}

TEST_F(MalformedCheckerTest, LockedFileIsNotDamageAndIsLeftAlone)
{
    sqlOn(dbPath(),
        { QStringLiteral("CREATE TABLE category (id INTEGER PRIMARY KEY, name TEXT)"),
            QStringLiteral("INSERT INTO category VALUES (1, '工资')"),
            QStringLiteral("PRAGMA user_version = 964") });
    const QByteArray before = bytesOf(dbPath());
    {
        // Another program holds the file exclusively.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        other.setDatabaseName(dbPath());
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        // Outside WAL mode an exclusive transaction keeps other connections from reading as well
        // as writing, so the check cannot get at the contents at all.
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        // Being unable to read must not count as damage, or a healthy file in use elsewhere would
        // be reported for repair.
        EXPECT_FALSE(awaitTask(SqliteMalformedChecker::checkDBMalformed()));
        EXPECT_TRUE(asideFiles().isEmpty());

        ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
        lock.finish();
        other.close();
    }
    // Comes after the block because other and lock must be destroyed first; Qt warns when a
    // connection is removed while still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    EXPECT_EQ(bytesOf(dbPath()), before);
    EXPECT_TRUE(calls.isEmpty());
    // Once the lock is gone the same file opens with its rows.
    EXPECT_EQ(onDb<int>([](SqlConnection &c) { return int(c.query(QStringLiteral("category")).size()); }), 1);
}

} // namespace
