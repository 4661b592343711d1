// What the device keeps of a deleted account goes, in an order a kill
// cannot break: the rows in one transaction, then the settings, then the
// cache folders, with a marker that the next start finishes from.
#include "core/account/account_erase.h"

#include "account/account_manager.h"
#include "core/auto/auto_inbox.h"
#include "services/storage/storage_service.h"
#include "support/presenter_fixture.h"

#include <QDir>
#include <QFile>

namespace {

// Seeds an account's data, lets a test erase it and checks what is left. seed() writes the user's
// rows next to rows that must stay, expectErased() names the survivors, and restart() stands for a
// kill in between. A table, setting or folder that the erase should cover has to be added to both
// seed() and expectErased(), or its removal goes unchecked.
class AccountEraseTest : public PresenterFixture {
protected:
    // The user's rows in a table of each kind, a shared book of his with
    // another member's bill, and another user's rows that must stay.
    void seed()
    {
        // Book 31 is the user's and book 32 belongs to another user. The ids of the members and
        // bills below refer to these two.
        putRow(QStringLiteral("user_book2"),
            Json { { "bookid", 31 }, { "userid", toStd(uid) }, { "name", "家" }, { "memberid", "" } });
        putRow(QStringLiteral("user_book2"),
            Json { { "bookid", 32 }, { "userid", "other" }, { "name", "别人的" }, { "memberid", "" } });
        putRow(QStringLiteral("book_member"), Json { { "pkey", "31-m" }, { "id", "m" }, { "bookid", 31 } });
        putRow(QStringLiteral("book_member"), Json { { "pkey", "32-m" }, { "id", "m" }, { "bookid", 32 } });
        // Bill 1 goes because the user owns it, and bill 2 because it lies in his book 31 although
        // member m wrote it. Bill 3 is neither his nor in his book, so it alone stays. An erase by
        // userid only would leave bill 2 behind.
        for (const auto &[id, owner, book] :
            { std::tuple { 1, uid, qint64(-1) }, std::tuple { 2, QStringLiteral("m"), qint64(31) },
                std::tuple { 3, QStringLiteral("other"), qint64(32) } })
            putRow(QStringLiteral("user_bill"),
                Json { { "id", id }, { "userid", toStd(owner) }, { "bookid", book }, { "money", 1.0 },
                    { "time", 1700000000 }, { "remark", "私人备注" } });
        for (const auto &[id, owner] : { std::pair { 7, uid }, std::pair { 8, QStringLiteral("other") } })
            putRow(QStringLiteral("user_asset"),
                Json { { "id", id }, { "userid", toStd(owner) }, { "name", "a" }, { "icon", "" },
                    { "money", 1.0 }, { "incount", 1 }, { "type", 1 }, { "stype", 12 },
                    { "createtime", 1700000000 }, { "status", 0 }, { "sort", 0 } });
        putRow(QStringLiteral("image_upload_trace"),
            Json { { "id", "t1" }, { "created_at", 1 }, { "status", "success" }, { "source", "s" },
                { "platform", "p" }, { "token_source", "x" }, { "token_attempts", 1 }, { "api_host", "h" },
                { "upload_host", "u" }, { "stages", "[]" } });
        KV::saveUserString(QStringLiteral("some_setting"), QStringLiteral("mine"));
        // The token sits under a system key that ends in the uid, so clearing the user's own
        // settings by their prefix would miss it.
        KV::saveSysString(AccountManager::kTokenPrefix + uid, QStringLiteral("secret-token"));
        // The name ends like the user's setting but starts with another user's id, so an erase
        // that matched on the setting's name would wrongly take it.
        KV::saveSysString(QStringLiteral("other_some_setting"), QStringLiteral("kept"));
        for (const QString &folder : AccountErase::folders()) {
            QDir().mkpath(folder);
            QFile f(QDir(folder).filePath(QStringLiteral("left.bin")));
            // A failed ASSERT leaves seed() but not the test that called it, so the checks in the
            // test still run and fail as well.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
    }
    QList<qint64> ids(const QString &table, const char *column = "id")
    {
        QList<qint64> out;
        for (const Json &r : rowsOf(table))
            out << r[column].get<qint64>();
        // Sorted so that the comparison does not depend on the order in which the rows come back.
        // Duplicates stay in the list and would show.
        std::sort(out.begin(), out.end());
        return out;
    }
    void expectErased()
    {
        EXPECT_EQ(ids(QStringLiteral("user_bill")), QList<qint64> { 3 }) << "the shared book's bills go too";
        // seed() never writes this table itself; its rows come from the bills that are written, so
        // they must also leave with the bills.
        EXPECT_EQ(ids(QStringLiteral("user_bill_text_content")), QList<qint64> { 3 })
            << "the remark index keeps the remarks of the bills that stay alone";
        EXPECT_EQ(ids(QStringLiteral("user_asset")), QList<qint64> { 8 });
        EXPECT_EQ(ids(QStringLiteral("user_book2"), "bookid"), QList<qint64> { 32 });
        EXPECT_EQ(ids(QStringLiteral("book_member"), "bookid"), QList<qint64> { 32 });
        EXPECT_TRUE(rowsOf(QStringLiteral("image_upload_trace")).empty());
        EXPECT_FALSE(KV::containsUserKey(QStringLiteral("some_setting")));
        EXPECT_FALSE(KV::containsKey(AccountManager::kTokenPrefix + uid));
        EXPECT_EQ(KV::getSysString(QStringLiteral("other_some_setting")), QStringLiteral("kept"));
        for (const QString &folder : AccountErase::folders())
            EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("left.bin"))))
                << folder.toStdString();
        // The marker has to be absent: an empty string left under the key would still count as a
        // value and fail here.
        EXPECT_FALSE(KV::getSysString(AccountErase::kPendingKey)) << "finished: no marker left";
    }
    // A new process on the same files.
    void restart()
    {
        // Loads the settings again from the same kv.json, so what had not reached the file is
        // lost, as after a kill. The database is not reopened, and its rows and triggers stay as
        // they are.
        KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
        KV::init();
    }
};

} // namespace

// Every table of the schema is either named as the user's or as holding no
// one user's data, and every table with a user column is among the former.
TEST_F(AccountEraseTest, EveryTableOfTheSchemaIsAccountedFor)
{
    QStringList named;
    for (const AccountErase::UserTable &t : AccountErase::userTables())
        named << QString::fromLatin1(t.table);
    const auto tables = awaitTask(DBProvider::db().run<std::vector<Json>>([](SqlConnection &c) {
        return c.rawQuery(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    }));
    // Without this check a query that returned nothing would let the loop below pass without
    // looking at a table.
    ASSERT_GT(tables.size(), 20u);
    for (const Json &t : tables) {
        const QString name = fromStd(t["name"].get<std::string>());
        SCOPED_TRACE(name.toStdString());
        // The three memberships are added as 0 or 1. A sum of 0 means a new table that no list
        // names yet, and 2 or 3 means one that is named in several lists.
        EXPECT_EQ(int(named.contains(name)) + int(AccountErase::sharedTables().contains(name))
                + int(AccountErase::indexTables().contains(name)),
            1)
            << "named exactly once, as the user's, as shared or as an index's own";
        const auto columns = awaitTask(DBProvider::db().run<std::vector<Json>>([name](SqlConnection &c) {
            return c.rawQuery(QStringLiteral("SELECT name FROM pragma_table_info(?)"), { name });
        }));
        for (const Json &col : columns) {
            // Lower case makes a column spelled userId count too.
            const QString column = fromStd(col["name"].get<std::string>()).toLower();
            if (column == QLatin1String("userid") || column == QLatin1String("memberid")) {
                EXPECT_TRUE(named.contains(name)) << "has a user column";
            }
        }
    }
}

TEST_F(AccountEraseTest, AnEraseTakesEveryTableSettingAndFolderOfTheUser)
{
    seed();
    EXPECT_TRUE(awaitTask(AccountErase::run(uid)));
    expectErased();
}

// Killed after the marker, before or after the rows: the next start ends it.
// A failed row erase keeps every row and the marker, and says so.
TEST_F(AccountEraseTest, AnInterruptedOrFailedEraseIsFinishedAtTheNextStart)
{
    seed();
    // Only the marker is written and no row is touched, which is the earliest point at which a
    // kill leaves work to finish.
    AccountErase::markPending(uid);
    restart(); // killed right after the marker
    EXPECT_EQ(KV::getSysString(AccountErase::kPendingKey), uid);
    // finishPending() is given no user: it has to take the uid from the marker, which is why the
    // marker holds the uid and not just a flag.
    EXPECT_TRUE(awaitTask(AccountErase::finishPending()));
    expectErased();

    seed();
    // The refused table is user_asset while the next check looks at user_bill, so the test shows
    // that a failure in one table keeps the rows of another.
    failWritesOn(QStringLiteral("user_asset"));
    EXPECT_FALSE(awaitTask(AccountErase::run(uid)));
    EXPECT_EQ(ids(QStringLiteral("user_bill")), (QList<qint64> { 1, 2, 3 })) << "all rows or none";
    EXPECT_EQ(KV::getUserString(QStringLiteral("some_setting")), QStringLiteral("mine"))
        << "the settings wait for the rows";
    restart();
    EXPECT_EQ(KV::getSysString(AccountErase::kPendingKey), uid);
    // The refusing triggers are part of the database and outlive restart(), so they have to be
    // dropped by hand before the finish can succeed. There is one for each kind of write.
    awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
        for (const char *op : { "INSERT", "UPDATE", "DELETE" })
            c.execute(QStringLiteral("DROP TRIGGER refuse_user_asset_%1").arg(QString::fromLatin1(op)));
    }));
    EXPECT_TRUE(awaitTask(AccountErase::finishPending()));
    expectErased();
}
