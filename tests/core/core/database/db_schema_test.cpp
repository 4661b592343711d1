/*
 * Checks how a database file left by an older version is brought up to the current schema. Each
 * upgrade test writes a file with plain SQL and an old user_version; the first access through the
 * provider then opens and upgrades it, and the test reads back tables, columns, rows or the
 * version. Whatever the upgrade depends on has to be in place before that first access. The last
 * test checks the text of a generated ALTER statement and needs no file.
 */
#include "core/database/db_schema.h"
#include "db_test_env.h"
#include "support/session_reset.h"

namespace {

class DbUpgradeTest : public DbTestEnv {
protected:
    // An old file as a version `v` would have left it: the bill and category
    // tables of the first versions, plus what the test adds.
    void makeOldFile(int v, const QStringList &more)
    {
        QStringList statements = {
            QStringLiteral(
                "CREATE TABLE user_bill (id INTEGER PRIMARY KEY, userid TEXT, type INTEGER DEFAULT 0, "
                "remark TEXT, money NUMBER NOT NULL, status INTEGER, cateid INTEGER, time INTEGER, "
                "createtime INTEGER, updatetime INTEGER, assetid INTEGER, fromid INTEGER, "
                "targetid INTEGER, descinfo TEXT, extra TEXT)"),
            QStringLiteral(
                "CREATE TABLE category (id INTEGER PRIMARY KEY, name TEXT, type INTEGER DEFAULT 0, "
                "sort INTEGER DEFAULT 0, icon TEXT, userid TEXT)"),
        };
        statements << more << QStringLiteral("PRAGMA user_version = %1").arg(v);
        sqlOn(dbPath(), statements);
    }
    QStringList columns(const QString &table)
    {
        // Goes through the provider, so if this is the first access of a test it also runs the
        // upgrade, and the columns are those found afterwards.
        return onDb<QStringList>([table](SqlConnection &c) { return columnsOf(c, table); });
    }
    std::vector<Json> rows(const QString &sql)
    {
        return onDb<std::vector<Json>>([sql](SqlConnection &c) { return c.rawQuery(sql); });
    }
};

TEST_F(DbUpgradeTest, VeryOldFileReachesCurrentVersionKeepingItsRows)
{
    makeOldFile(10,
        { QStringLiteral("INSERT INTO user_bill (id, userid, money, status) VALUES (1, 'u1', 9.5, 1)"),
            QStringLiteral("INSERT INTO category (id, name) VALUES (3, '餐饮')") });
    // The first access of the test: the whole upgrade from version 10 runs here, before the body
    // lists the tables.
    const auto tables = onDb<QStringList>([](SqlConnection &c) { return tablesOf(c); });
    for (const QString &t : DbSchema::creationOrder())
        EXPECT_TRUE(tables.contains(t)) << t.toStdString();
    // The current version is written out as a number here and in the test without an old tag
    // table, so a new schema version has to change both.
    EXPECT_EQ(onDb<int>([](SqlConnection &c) { return c.userVersion(); }), 964);

    // The bill table keeps its own columns and gets the appended ones, but
    // not the two this version never writes.
    EXPECT_EQ(columns(QStringLiteral("user_bill")),
        (QStringList { "id", "userid", "type", "remark", "money", "status", "cateid", "time", "createtime",
            "updatetime", "assetid", "fromid", "targetid", "descinfo", "extra", "fromact", "targetact",
            "packid", "bookid", "images", "platform", "username", "bookname" }));
    EXPECT_EQ(columns(QStringLiteral("category")),
        (QStringList {
            "id", "name", "type", "sort", "icon", "userid", "parentid", "level", "editable", "bookid" }));
    // user_asset came from the current statement; the later ALTERs on it were skipped.
    EXPECT_EQ(columns(QStringLiteral("user_asset")).size(), 19);

    // The row was inserted before these columns existed. SQLite gives existing rows the default
    // named in ADD COLUMN, so -1 and 0 show the defaults, while money shows that the old value
    // survived.
    const auto bill = rows(QStringLiteral("SELECT money, packid, bookid, platform FROM user_bill"));
    ASSERT_EQ(bill.size(), 1u);
    EXPECT_EQ(bill[0]["money"], 9.5);
    EXPECT_EQ(bill[0]["packid"], -1);
    EXPECT_EQ(bill[0]["bookid"], -1);
    EXPECT_EQ(bill[0]["platform"], 0);
    const auto cate = rows(QStringLiteral("SELECT name, parentid, level, editable, bookid FROM category"));
    ASSERT_EQ(cate.size(), 1u);
    EXPECT_EQ(cate[0],
        (Json {
            { "name", "餐饮" }, { "parentid", -1 }, { "level", 1 }, { "editable", 1 }, { "bookid", -1 } }));
}

TEST_F(DbUpgradeTest, AccountTableOfVersion22GetsItsLaterColumns)
{
    makeOldFile(22,
        { QStringLiteral(
              "CREATE TABLE user_asset (id INTEGER NOT NULL PRIMARY KEY, userid TEXT NOT NULL, "
              "name TEXT NOT NULL, icon TEXT NOT NULL, color TEXT, money NUMBER NOT NULL, "
              "incount INTEGER DEFAULT 1, type INTEGER NOT NULL, stype INTEGER NOT NULL, "
              "credit TEXT, createtime INTEGER, status INTEGER DEFAULT 0, extra TEXT DEFAULT NULL)"),
            QStringLiteral("INSERT INTO user_asset (id, userid, name, icon, money, type, stype) "
                           "VALUES (5, 'u', '现金', 'i', 100, 1, 11)") });
    // ADD COLUMN puts a column at the end, so the 13 old columns come first and the six later ones
    // follow. The sum, 19, is the column count the test above expects of a table made by the
    // current statement.
    EXPECT_EQ(columns(QStringLiteral("user_asset")),
        (QStringList { "id", "userid", "name", "icon", "color", "money", "incount", "type", "stype", "credit",
            "createtime", "status", "extra", "loan", "sort", "lastpaytime", "currency", "remark",
            "groupid" }));
    const auto asset = rows(QStringLiteral("SELECT sort, lastpaytime, loan FROM user_asset"));
    ASSERT_EQ(asset.size(), 1u);
    // The three values show three kinds of default for a row that was already there: 0, -1 and,
    // for loan, NULL.
    EXPECT_EQ(asset[0], (Json { { "sort", 0 }, { "lastpaytime", -1 }, { "loan", nullptr } }));
}

TEST_F(DbUpgradeTest, Version963GetsOnlyTheUploadTraceTable)
{
    makeOldFile(963,
        { QStringLiteral(
            "CREATE TABLE category_icon (id INTEGER PRIMARY KEY, groupname TEXT, name TEXT, icon TEXT)") });
    // tablesOf sorts by rowid, so this comparison depends on order as well as content: the three
    // tables of the old file come first, then what the upgrade made. The names from
    // user_bill_text_data to user_bill_text_config are the shadow tables FTS5 makes for the
    // virtual table user_bill_text, so changing the options of that table can change this list.
    EXPECT_EQ(onDb<QStringList>([](SqlConnection &c) { return tablesOf(c); }),
        (QStringList { "user_bill", "category", "category_icon", "image_upload_trace", "user_bill_tag",
            "user_bill_text", "user_bill_text_data", "user_bill_text_idx", "user_bill_text_content",
            "user_bill_text_config", "user_bill_text_todo" }))
        << "and the bills' tag table and remark index, which come with the bill indexes";
}

TEST_F(DbUpgradeTest, BankOfVersion912GetsAnEmptyTextType)
{
    makeOldFile(
        912, { QStringLiteral("CREATE TABLE bank (name TEXT, icon TEXT, c TEXT, name2 TEXT, name3 TEXT)") });
    // This access upgrades the file before the insert runs. The insert does not name type2, so the
    // value read below is the column's default, and it must be an empty text and not NULL.
    onDb<void>(
        [](SqlConnection &c) { c.execute(QStringLiteral("INSERT INTO bank (name) VALUES ('招商银行')")); });
    const auto bank = rows(QStringLiteral("SELECT type2 FROM bank"));
    ASSERT_EQ(bank.size(), 1u);
    EXPECT_EQ(bank[0]["type2"], "");
}

// One bill for the version 899 clean-up and whether the upgrade deletes it. Its id in the table is
// its index in the array plus one.
struct WrongImportCase {
    const char *name;
    const char *userid;
    int status;
    int packid;
    bool removed;
};

TEST_F(DbUpgradeTest, Version899DropsOnlyTheSignedInUsersWronglyDeletedImports)
{
    // The first bill meets all the conditions and each of the others misses exactly one, so a
    // dropped condition shows up as one named case. The status bound is exclusive: 10087 is
    // removed and 10086 stays.
    const WrongImportCase cases[] = {
        { "signed-in user, high status, import", "u1", 10087, 5, true },
        { "status at the limit", "u1", 10086, 5, false },
        { "not an import", "u1", 10087, 0, false },
        { "ordinary pending import", "u1", 2, 5, false },
        { "another user", "u2", 10087, 5, false },
    };
    // The table from makeOldFile has no packid, so it has to be added before the inserts that name
    // it.
    QStringList inserts = { QStringLiteral("ALTER TABLE user_bill ADD COLUMN packid INTEGER DEFAULT -1") };
    for (size_t i = 0; i < std::size(cases); ++i)
        inserts << QStringLiteral(
            "INSERT INTO user_bill (id, userid, money, status, packid) VALUES (%1, '%2', 1, %3, %4)")
                       .arg(i + 1)
                       .arg(QLatin1String(cases[i].userid))
                       .arg(cases[i].status)
                       .arg(cases[i].packid);
    makeOldFile(899, inserts);
    // The session user must be set before the rows are read, since that read is the first access
    // and runs the clean-up. makeOldFile writes over its own connection and does not trigger the
    // upgrade.
    useSessionUser(QStringLiteral("u1"));
    const auto left = rows(QStringLiteral("SELECT id FROM user_bill ORDER BY id"));
    std::vector<qint64> ids;
    for (const Json &r : left)
        ids.push_back(r["id"].get<qint64>());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const bool kept = std::find(ids.begin(), ids.end(), qint64(i + 1)) != ids.end();
        EXPECT_EQ(kept, !cases[i].removed);
    }
}

TEST_F(DbUpgradeTest, Version899SignedOutRemovesNothing)
{
    // The bill has status 10087 and packid 5 like the removed one above, and its userid is empty.
    // A clean-up that compared it with an empty session user would delete it.
    makeOldFile(899,
        { QStringLiteral("ALTER TABLE user_bill ADD COLUMN packid INTEGER DEFAULT -1"),
            QStringLiteral(
                "INSERT INTO user_bill (id, userid, money, status, packid) VALUES (1, '', 1, 10087, 5)") });
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM user_bill")).size(), 1u);
}

TEST_F(DbUpgradeTest, FailingImportCleanupFailsTheOpenAndKeepsTheOldVersion)
{
    // Without a bill table the unguarded delete fails the whole open.
    sqlOn(dbPath(),
        { QStringLiteral("CREATE TABLE category (id INTEGER PRIMARY KEY)"),
            QStringLiteral("PRAGMA user_version = 899") });
    // Asks for the database itself and not for a query, so the error can only come from opening
    // and upgrading.
    EXPECT_THROW(awaitTask(DBProvider::db().database()), DbError);
    // Looks at the file over a direct connection, because the provider would try the failing
    // upgrade again. sqlOn gathers the rows of both statements in one list: the version first,
    // then the count.
    const auto left = sqlOn(dbPath(),
        { QStringLiteral("PRAGMA user_version"),
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='user_log'") });
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0][0].toInt(), 899);
    EXPECT_EQ(left[1][0].toInt(), 0) << "steps before the failure were rolled back";
}

TEST_F(DbUpgradeTest, Version937CopiesReadableTagsAndKeepsTheOldTable)
{
    makeOldFile(937,
        {
            QStringLiteral(
                "CREATE TABLE bill_tags (id TEXT, name TEXT, groupid TEXT, sort INTEGER, bookid INTEGER, "
                "userid TEXT, color TEXT)"),
            QStringLiteral("INSERT INTO bill_tags VALUES ('t1', '旅行', NULL, 3, 12, 'u1', '#ff0000')"),
            QStringLiteral("INSERT INTO bill_tags VALUES ('t2', NULL, NULL, 0, 12, 'u1', NULL)"),
            QStringLiteral("INSERT INTO bill_tags VALUES (NULL, '无编号', NULL, 0, 12, 'u1', NULL)"),
            QStringLiteral("INSERT INTO bill_tags VALUES ('t4', '出差', 'g1', 1, 12, 'u1', NULL)"),
        });
    // Only two of the four old tags are copied: t2 has no name and the third has no id. A missing
    // groupid or color is no obstacle, as t1 and t4 show. The status, createtime and updatetime
    // expected below have no source in the old table, so the copy has to supply them.
    const auto tags = rows(QStringLiteral("SELECT * FROM bill_tags8 ORDER BY id"));
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0],
        (Json { { "id", "t1" }, { "groupid", nullptr }, { "name", "旅行" }, { "sort", 3 }, { "bookid", 12 },
            { "userid", "u1" }, { "color", "#ff0000" }, { "status", 1 }, { "createtime", 0 },
            { "updatetime", 0 } }));
    EXPECT_EQ(tags[1]["groupid"], "g1");
    // The old table still holds all four rows, including the two that were not copied.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM bill_tags")).size(), 4u);
    EXPECT_TRUE(onDb<QStringList>([](SqlConnection &c) {
        return tablesOf(c);
    }).contains(QStringLiteral("bill_tag_groups")));
}

TEST_F(DbUpgradeTest, Version937WithoutOldTagTableStillUpgrades)
{
    // No bill_tags table exists here. Unlike the missing bill table in the version 899 test, a
    // missing source for the tag copy must not fail the open.
    makeOldFile(937, {});
    EXPECT_EQ(onDb<int>([](SqlConnection &c) { return c.userVersion(); }), 964);
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM bill_tags8")).empty());
    // The test from version 963 shows this table being made by the last upgrade step, so its
    // presence means the steps after the tag copy ran too.
    EXPECT_TRUE(onDb<QStringList>([](SqlConnection &c) {
        return tablesOf(c);
    }).contains(QStringLiteral("image_upload_trace")));
}

TEST(DbSchemaText, AppendColumnStatement)
{
    EXPECT_EQ(DbSchema::_buildAppendColumn(
                  QStringLiteral("category"), QStringLiteral("parentid"), QStringLiteral("INTEGER"), -1),
        QStringLiteral("ALTER TABLE category ADD COLUMN parentid INTEGER DEFAULT -1;"));
    // Without a default value the statement spells out DEFAULT NULL instead of leaving the clause
    // off.
    EXPECT_EQ(DbSchema::_buildAppendColumn(
                  QStringLiteral("t"), QStringLiteral("c"), QStringLiteral("TEXT"), std::nullopt),
        QStringLiteral("ALTER TABLE t ADD COLUMN c TEXT DEFAULT NULL;"));
}

} // namespace
