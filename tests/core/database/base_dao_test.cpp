#include "../core/database/db_test_env.h"
#include "database/base_dao.h"

namespace {

// A small record with a database form, standing for any table's record.
struct Note {
    QString id;
    QString userid;
    qint64 bookid = -1;
    std::optional<QString> body;
    int sort = 0;

    Json toDbJson() const
    {
        return Json { { "id", toStd(id) }, { "userid", toStd(userid) }, { "bookid", bookid },
            { "body", body ? Json(toStd(*body)) : Json(nullptr) }, { "sort", sort } };
    }
};

class NoteDao : public BaseDao<Note> {
public:
    QString getTableName() const override { return QStringLiteral("note"); }
    std::optional<Note> parseFromDB(const std::optional<Json> &row) const override
    {
        // A row without an owner cannot be read.
        if (!row || !(*row)["userid"].is_string())
            return std::nullopt;
        const Json &r = *row;
        return Note { fromStd(r["id"].get<std::string>()), fromStd(r["userid"].get<std::string>()),
            r["bookid"].get<qint64>(), fromStd(r["body"].get<std::string>()), int(r["sort"].get<qint64>()) };
    }
};

class BaseDaoTest : public DbTestEnv {
protected:
    void SetUp() override
    {
        DbTestEnv::SetUp();
        onDb<void>([](SqlConnection &c) {
            c.execute(QStringLiteral("CREATE TABLE note (id TEXT PRIMARY KEY, userid TEXT, bookid INTEGER, "
                                     "body TEXT NOT NULL, sort INTEGER DEFAULT 0)"));
        });
        awaitTask(dao.saveAll({ note("a", "u1", 1, 3), note("b", "u1", 2, 1), note("c", "u2", 1, 2) }));
    }
    static Note note(const char *id, const char *user, qint64 book, int sort, const char *body = "text")
    {
        return Note { QString::fromUtf8(id), QString::fromUtf8(user), book,
            body ? std::optional<QString>(QString::fromUtf8(body)) : std::nullopt, sort };
    }
    QStringList ids(const std::vector<Note> &notes)
    {
        QStringList out;
        for (const Note &n : notes)
            out << n.id;
        return out;
    }
    QStringList storedIds()
    {
        return ids(awaitTask(
            dao.listAll(std::nullopt, {}, { .orderCols = std::vector<OrderByCol> { { "id", true } } })));
    }

    NoteDao dao;
};

TEST(BaseDaoSqlText, WhereAndOrderClauses)
{
    struct Case {
        WhereItems items;
        bool equals;
        QString expected;
    };
    const Case cases[] = {
        { std::nullopt, true, QString() },
        { QStringList {}, true, QString() },
        { QStringList { "userid" }, true, QStringLiteral(" userid=? ") },
        { QStringList { "userid", "bookid" }, true, QStringLiteral(" userid=? AND bookid=? ") },
        { QStringList { "time>=?", "time<?" }, false, QStringLiteral(" time>=? AND time<? ") },
        { QStringList { "name LIKE ? OR name2 LIKE ?", "type=1" }, false,
            QStringLiteral(" name LIKE ? OR name2 LIKE ? AND type=1 ") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(dao_sql::generateWhereAndSQL(c.items, c.equals), c.expected);

    EXPECT_EQ(dao_sql::buildOrderSQL(std::nullopt), QString());
    EXPECT_EQ(dao_sql::buildOrderSQL(std::vector<OrderByCol> {}), QString());
    EXPECT_EQ(dao_sql::buildOrderSQL(
                  std::vector<OrderByCol> { { "time", false }, { "packid", false }, { "id", false } }),
        QStringLiteral(" time DESC, packid DESC, id DESC"));
    EXPECT_EQ((OrderByCol { "sort", true }.text()), QStringLiteral("sort ASC"));
}

TEST_F(BaseDaoTest, ListAllFiltersOrdersAndLimits)
{
    // An unreadable row is left out of every list.
    onDb<void>([](SqlConnection &c) {
        c.execute(QStringLiteral("INSERT INTO note (id, body) VALUES ('x', 'no owner')"));
    });
    EXPECT_EQ(awaitTask(dao.listAll()).size(), 3u);
    EXPECT_EQ(awaitTask(dao.listAllRaw(std::nullopt, {}, std::nullopt)).size(), 4u)
        << "raw rows are all there";

    EXPECT_EQ(
        ids(awaitTask(dao.listAll(QStringList { "userid", "bookid" }, { "u1", 1 }))), QStringList { "a" });
    EXPECT_EQ(ids(awaitTask(dao.listAll(QStringList { "sort>=?", "sort<?" }, { 2, 4 },
                  { .orderCols = std::vector<OrderByCol> { { "sort", false } }, .whereEquals = false }))),
        (QStringList { "a", "c" }));
    EXPECT_EQ(awaitTask(dao.listAll(std::nullopt, {}, { .limit = 1 })).size(), 1u);
    EXPECT_EQ(ids(awaitTask(dao.listAll(
                  std::nullopt, {}, { .orderCols = std::vector<OrderByCol> { { "sort", true } } }))),
        (QStringList { "b", "c", "a" }));

    QStringList seen;
    const auto none = awaitTask(dao.listAll(std::nullopt, {}, { .dbFilter = [&seen](const Note &n) {
        seen << n.id;
        return false;
    } }));
    EXPECT_TRUE(none.empty());
    seen.sort();
    EXPECT_EQ(seen, (QStringList { "a", "b", "c" })) << "the filter sees every readable record";
}

TEST_F(BaseDaoTest, LookUpAndReplaceByKey)
{
    EXPECT_FALSE(awaitTask(dao.findItemById(std::nullopt)));
    EXPECT_FALSE(awaitTask(dao.findById(QStringLiteral("zz"))));
    auto b = awaitTask(dao.findById(QStringLiteral("b")));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->bookid, 2);

    EXPECT_FALSE(awaitTask(dao.insertOrReplace(std::nullopt)));
    Note changed = note("b", "u9", 7, 0, "new");
    EXPECT_TRUE(awaitTask(dao.insertOrReplace(changed)));
    b = awaitTask(dao.findById(QStringLiteral("b")));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->userid, QStringLiteral("u9"));
    EXPECT_EQ(b->body, QStringLiteral("new"));
    EXPECT_EQ(awaitTask(dao.listAll()).size(), 3u);
    EXPECT_TRUE(awaitTask(dao.update(note("d", "u1", 1, 0))));
    EXPECT_EQ(awaitTask(dao.listAll()).size(), 4u);
}

TEST_F(BaseDaoTest, SaveAllIsAllOrNothingIncludingTheClearing)
{
    // The third record breaks a constraint: nothing of the batch is stored.
    EXPECT_THROW(awaitTask(dao.saveAll(
                     { note("n1", "u", 1, 0), note("n2", "u", 1, 0), note("n3", "u", 1, 0, nullptr) })),
        DbError);
    EXPECT_EQ(storedIds(), (QStringList { "a", "b", "c" }));

    // With clearing first, a failed save leaves the old rows.
    EXPECT_THROW(
        awaitTask(dao.saveAll({ note("n1", "u", 1, 0), note("n3", "u", 1, 0, nullptr) }, true)), DbError);
    EXPECT_EQ(storedIds(), (QStringList { "a", "b", "c" }));

    awaitTask(dao.saveAll({ note("n1", "u", 1, 0) }, true));
    EXPECT_EQ(storedIds(), QStringList { "n1" });
    awaitTask(dao.saveAll({}, true));
    EXPECT_TRUE(storedIds().isEmpty());
}

TEST_F(BaseDaoTest, DeletesReportWhatHappened)
{
    EXPECT_FALSE(awaitTask(dao.deleteByKey(QStringLiteral("zz"))));
    EXPECT_TRUE(awaitTask(dao.deleteByKey(QStringLiteral("a"))));
    EXPECT_EQ(awaitTask(dao.deleteAll(QStringList { "userid" }, { "u2" })), 1);
    EXPECT_EQ(awaitTask(dao.deleteAll()), 1);
    EXPECT_TRUE(storedIds().isEmpty());
}

TEST_F(BaseDaoTest, DeleteByIdsIsOneTransactionAndNeverHidesAFailure)
{
    EXPECT_FALSE(awaitTask(dao.deleteByIds({})));
    EXPECT_TRUE(awaitTask(dao.deleteByIds({ QStringLiteral("a"), QStringLiteral("zz") })));
    EXPECT_EQ(storedIds(), (QStringList { "b", "c" }));

    onDb<void>([](SqlConnection &c) {
        c.execute(QStringLiteral("CREATE TRIGGER keep_c BEFORE DELETE ON note WHEN old.id = 'c' "
                                 "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    });
    EXPECT_THROW(awaitTask(dao.deleteByIds({ QStringLiteral("b"), QStringLiteral("c") })), DbError);
    EXPECT_EQ(storedIds(), (QStringList { "b", "c" })) << "the deletion before the failing one is undone";
}

TEST_F(BaseDaoTest, FieldUpdates)
{
    EXPECT_TRUE(awaitTask(dao.updateFields(QStringLiteral("a"), Json { { "sort", 9 } })));
    EXPECT_FALSE(awaitTask(dao.updateFields(QStringLiteral("zz"), Json { { "sort", 9 } })));
    EXPECT_EQ(awaitTask(dao.findById(QStringLiteral("a")))->sort, 9);
    EXPECT_EQ(
        awaitTask(dao.updateFieldsBy(QStringList { "userid" }, { "u1" }, Json { { "bookid", nullptr } })), 2);
    const auto raw = awaitTask(dao.listAllRaw(QStringList { "bookid IS NULL" }, {}, std::nullopt, false));
    EXPECT_EQ(raw.size(), 2u);
    EXPECT_EQ(awaitTask(dao.updateFieldsBy(std::nullopt, {}, Json { { "sort", 1 } })), 3)
        << "no where: every row";
}

TEST_F(BaseDaoTest, KeyColumnComesFromTheSubclass)
{
    RowDao byBody(QStringLiteral("note"), QStringLiteral("body"));
    awaitTask(dao.insertOrReplace(note("z", "u", 1, 0, "unique body")));
    const auto row = awaitTask(byBody.findById(QStringLiteral("unique body")));
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["id"], "z");
}

} // namespace
