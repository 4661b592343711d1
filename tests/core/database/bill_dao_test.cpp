#include "../core/database/db_test_env.h"
#include "database/bill_dao.h"
#include "database/bill_entry_dao.h"

#include "common/time/clock.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_schema.h"
#include "core/database/remark_tokenizer.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "database/period_bill_cache.h"
#include "database/period_sums_mark.h"
#include "support/bill_rows.h"
#include "support/session_reset.h"
#include "utils/money/dv_money_formatter.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace {

constexpr qint64 kJan1 = 1704067200; // 2024-01-01 00:00 UTC, only a base for times

Bill bill(qint64 id, const char *user, qint64 book, int type = Bill::Spend, int status = Bill::StatusChanged,
    qint64 time = kJan1, double money = 10)
{
    return billAt(id, QString::fromUtf8(user), book, type, money, time, status);
}

BillExtra &extraOf(Bill &b)
{
    if (!b.extra)
        b.extra = BillExtra();
    return *b.extra;
}

QList<qint64> idsOf(const QList<Bill> &bills)
{
    QList<qint64> ids;
    for (const Bill &b : bills)
        ids << b.id;
    return ids;
}

class BillDaoTest : public DbTestEnv {
protected:
    void SetUp() override
    {
        DbTestEnv::SetUp();
        DVMoneyFormatter::initFromNative(); // the start-up step that fixes "." and ","
        useSessionUser(QStringLiteral("me"));
        SessionContext::instance().setTagEnabled(true);
    }

    void save(std::vector<Bill> bills) { awaitTask(dao.saveAll(std::move(bills))); }
    std::optional<Bill> stored(qint64 id) { return awaitTask(dao.findById(id, false, false)); }
    int statusOf(qint64 id) { return stored(id).value().status; }
    static void sql(const QString &statement)
    {
        onDb<void>([statement](SqlConnection &c) { c.execute(statement); });
    }
    static void category(qint64 id, const char *name, qint64 book, qint64 parent = -1, int level = 1)
    {
        onDb<void>([=](SqlConnection &c) {
            c.execute(
                QStringLiteral("INSERT INTO category (id, name, bookid, parentid, level, userid) VALUES "
                               "(?, ?, ?, ?, ?, 'me')"),
                { id, QString::fromUtf8(name), book, parent, level });
        });
    }
    static void tag(const char *id, const char *name)
    {
        onDb<void>([=](SqlConnection &c) {
            c.execute(QStringLiteral("INSERT INTO bill_tags8 (id, name, userid) VALUES (?, ?, 'me')"),
                { QString::fromUtf8(id), QString::fromUtf8(name) });
        });
    }

    BillDao dao;
};

// ---- saves ------------------------------------------------------------------

TEST_F(BillDaoTest, CategoryIsKeptOnlyByTypesThatUseIt)
{
    for (int type : { 0, 1, 2, 3, 5, 7, 20, 21 }) {
        Bill b = bill(100 + type, "me", 1, type);
        b.cateid = 9;
        Category cat;
        cat.id = 9;
        b.category = cat;
        ASSERT_TRUE(awaitTask(dao.insertOrReplace(b)));
        const bool keeps = type == 0 || type == 1 || type == 5 || type == 20 || type == 21;
        EXPECT_EQ(b.cateid.has_value(), keeps) << "caller's record, type " << type;
        EXPECT_EQ(stored(100 + type)->cateid.has_value(), keeps) << "row, type " << type;
    }
    EXPECT_FALSE(awaitTask(dao.insertOrReplace(std::optional<Bill>())));
}

TEST_F(BillDaoTest, SaveAllWritesTheFirstCarriedCategoryOfAnId)
{
    Bill a = bill(1, "me", 1), b = bill(2, "me", 1), t = bill(3, "me", 1, Bill::Transfer);
    Category first, second, dropped;
    first.id = 9;
    first.name = QStringLiteral("Food");
    second.id = 9;
    second.name = QStringLiteral("Other");
    dropped.id = 10;
    a.cateid = b.cateid = 9;
    a.category = first;
    b.category = second;
    t.category = dropped; // a transfer keeps no category, so it is not carried either
    awaitTask(dao.saveAll(QList<std::optional<Bill>> { a, std::nullopt, b, t }));
    const auto names = onDb<std::vector<Json>>([](SqlConnection &c) {
        return c.rawQuery(QStringLiteral("SELECT id, name FROM category ORDER BY id"));
    });
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0]["name"], "Food");
    EXPECT_TRUE(stored(3).has_value());
}

TEST_F(BillDaoTest, PullPageSavesChangesDeletesAndCategoriesTogether)
{
    save({ bill(1, "me", 1, 0, 1), bill(2, "me", 1, 0, 1) });
    BillPullPage page;
    page.changes = QList<Bill> { bill(3, "me", 1, 0, 1) };
    page.deletes = QList<qint64> { 1 };
    Category cat;
    cat.id = 40;
    page.categories = QList<Category> { cat };
    awaitTask(dao.savePullResult(page));
    EXPECT_FALSE(stored(1));
    EXPECT_TRUE(stored(2));
    EXPECT_EQ(statusOf(3), 1);
    EXPECT_EQ(onDb<int>([](SqlConnection &c) {
        return int(
            c.rawQuery(QStringLiteral("SELECT count(*) AS n FROM category")).front()["n"].get<qint64>());
    }),
        1);
}

TEST_F(BillDaoTest, PulledBillsAreStoredAsTheirJsonFormStoresThem)
{
    // Bills whose values a straight write could store differently: null and
    // empty texts, 19-digit ids, whole and fractional amounts, extras,
    // images, a category its type drops, a text that is not valid UTF-16.
    std::vector<Bill> bills;
    Bill full = bill(1700000000000000001LL, "me", 1234567890123456789LL, Bill::Spend, 1, kJan1, 12.5);
    full.remark = QString::fromUtf8("午餐 \"quoted\"");
    full.cateid = 9007199254740993LL;
    full.assetid = 1700000000000000002LL;
    full.fromact = QStringLiteral("cash");
    full.userName = QString();
    full.bookName = QStringLiteral("");
    full.packId = 7;
    full.platform = 122;
    full.images = QStringList { QStringLiteral("a.jpg"), QStringLiteral("b c.png") };
    extraOf(full).tagIDs = QStringList { QStringLiteral("t1"), QStringLiteral("t2") };
    extraOf(full).rfds = IdAmounts();
    extraOf(full).rfds->set(1700000000000000003LL, 0.1);
    CurrencyExtra curr;
    curr.srcSymbol = QStringLiteral("USD");
    curr.srcValue = 3.0;
    extraOf(full).curr = curr;
    bills.push_back(full);
    Bill bare = bill(2, "", 1, Bill::Income, 2, kJan1, 100);
    bare.userid = QString();
    bare.images = QStringList();
    bills.push_back(bare);
    Bill transfer = bill(3, "me", -1, Bill::Transfer, 1, kJan1, -0.0);
    transfer.cateid = 5;
    transfer.fromid = 11;
    transfer.targetid = 12;
    transfer.targetact = QStringLiteral("bank");
    bills.push_back(transfer);
    Bill broken = bill(4, "me", 1);
    broken.remark = QString(QChar(0xD800)) + QStringLiteral("x"); // a lone surrogate
    bills.push_back(broken);

    QStringList quoted;
    for (const QString &column : BillDao::dbRowColumns())
        quoted << QStringLiteral("quote(%1)").arg(column);
    const QString dumpSql = QStringLiteral("SELECT ") + quoted.join(QStringLiteral(" || '|' || "))
        + QStringLiteral(" AS r FROM user_bill ORDER BY id");
    auto dump = [&] {
        QStringList out;
        for (const Json &row : onDb<std::vector<Json>>([&](SqlConnection &c) { return c.rawQuery(dumpSql); }))
            out << fromStd(row["r"].get<std::string>());
        return out;
    };
    save(bills);
    const QStringList viaJson = dump();
    sql(QStringLiteral("DELETE FROM user_bill"));
    BillPullPage page;
    page.changes = QList<Bill>(bills.begin(), bills.end());
    awaitTask(dao.savePullResult(page));
    ASSERT_EQ(viaJson.size(), 4);
    EXPECT_EQ(dump(), viaJson);
    EXPECT_FALSE(BillDao::dbRowValues(broken)) << "the JSON form writes it";
}

TEST_F(BillDaoTest, ALongPulledPageIsStoredInItsOrderAndWhole)
{
    // More rows than one statement takes, with a rest of each smaller size;
    // JSON-form rows in between; a bill twice (the later copy wins); a bill
    // whose copy here is newer in the middle.
    constexpr qint64 kNewerHere = 60;
    std::vector<Bill> bills;
    for (qint64 id = 1; id <= 123; ++id) {
        Bill b = bill(id, "me", 1 + id % 3, Bill::Spend, Bill::StatusSynced, kJan1 + id, double(id) / 4);
        b.updatetime = 100;
        if (id % 17 == 0)
            b.remark = QString(QChar(0xD800)) + QString::number(id); // not valid UTF-16: the JSON form
        bills.push_back(b);
    }
    Bill again = bills[4];
    again.money = 777;
    again.updatetime = 101;
    bills.push_back(again);

    QStringList quoted;
    for (const QString &column : BillDao::dbRowColumns())
        quoted << QStringLiteral("quote(%1)").arg(column);
    const QString dumpSql = QStringLiteral("SELECT ") + quoted.join(QStringLiteral(" || '|' || "))
        + QStringLiteral(" AS r FROM user_bill WHERE id != ? ORDER BY id");
    auto dump = [&] {
        QStringList out;
        for (const Json &row :
            onDb<std::vector<Json>>([&](SqlConnection &c) { return c.rawQuery(dumpSql, { kNewerHere }); }))
            out << fromStd(row["r"].get<std::string>());
        return out;
    };
    save(bills);
    const QStringList viaJson = dump();
    sql(QStringLiteral("DELETE FROM user_bill"));
    Bill mine = bill(kNewerHere, "me", 1, Bill::Spend, Bill::StatusSynced, kJan1, 5);
    mine.updatetime = 200;
    save({ mine });

    BillPullPage page;
    page.changes = QList<Bill>(bills.begin(), bills.end());
    awaitTask(dao.savePullResult(page));
    ASSERT_EQ(viaJson.size(), 122);
    EXPECT_EQ(dump(), viaJson);
    EXPECT_EQ(stored(5)->money, 777);
    EXPECT_EQ(stored(kNewerHere)->money, 5);
    EXPECT_EQ(statusOf(kNewerHere), Bill::StatusChanged) << "the newer copy here goes to the server";

    // A row the table refuses at the end of a page: none of the page is kept.
    sql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON user_bill WHEN new.id = 1123 "
                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    for (Bill &b : bills)
        b.id += 1000;
    page.changes = QList<Bill>(bills.begin(), bills.end());
    EXPECT_THROW(awaitTask(dao.savePullResult(page)), DbError);
    EXPECT_EQ(onDb<qint64>([](SqlConnection &c) {
        return c.rawQuery(QStringLiteral("SELECT count(*) AS n FROM user_bill WHERE id > 1000"))
            .front()["n"]
            .get<qint64>();
    }),
        0);
}

// ---- sync state ---------------------------------------------------------------

TEST_F(BillDaoTest, PendingBillsAreStatusZeroAndTwoOfTheUserOrNobodyButNeverType22)
{
    struct Case {
        qint64 id;
        const char *user;
        int type;
        int status;
        bool pending;
    } cases[] = {
        { 1, "me", 0, 2, true },
        { 2, "me", 0, 0, true },
        { 3, "me", 0, 1, false },
        { 4, "", 1, 2, true },
        { 5, "", 0, 0, true },
        { 6, "you", 0, 2, false },
        { 7, "me", 22, 2, false },
        { 8, "me", 22, 0, false },
        { 9, "me", 21, 2, true },
    };
    std::vector<Bill> bills;
    QList<qint64> expected;
    for (const Case &c : cases) {
        // Newer ids later in time, so the newest-first answer is in reverse.
        bills.push_back(bill(c.id, c.user, 1, c.type, c.status, kJan1 + c.id));
        if (c.pending)
            expected.prepend(c.id);
    }
    save(bills);
    EXPECT_EQ(awaitTask(dao.getUnSyncCount(QStringLiteral("me"))), expected.size());
    EXPECT_EQ(idsOf(awaitTask(dao.listUnSync(QStringLiteral("me"), 200))), expected);
    EXPECT_EQ(idsOf(awaitTask(dao.listUnSync(QStringLiteral("me"), 2))), expected.mid(0, 2));
}

TEST_F(BillDaoTest, PushResultMarksClaimsMovesAndDeletes)
{
    save({ bill(1, "", 1), bill(2, "you", 1), bill(3, "me", 1), bill(4, "me", 1, 0, 0) });
    SyncDataSet result;
    result.newIds = QList<qint64> { 1, 2 };
    result.confIds = QList<qint64> { 3 };
    result.delIds = QList<qint64> { 4 };
    awaitTask(dao.saveSyncResultV1(result));

    EXPECT_EQ(stored(1)->status, 1);
    EXPECT_EQ(stored(1)->userid, QStringLiteral("me")) << "an unowned bill goes to the signed-in user";
    EXPECT_EQ(stored(2)->userid, QStringLiteral("you"));
    EXPECT_FALSE(stored(3)) << "the conflicting bill left its old id";
    EXPECT_FALSE(stored(4));
    const auto pending = awaitTask(dao.listUnSync(QStringLiteral("me"), 200));
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].status, 2) << "a moved bill goes again";
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{19}$")).match(QString::number(pending[0].id)).hasMatch());
    awaitTask(dao.saveSyncResultV1(std::nullopt));
}

TEST_F(BillDaoTest, BillEditedDuringThePushStaysPending)
{
    save({ bill(1, "me", 1), bill(2, "me", 1), bill(3, "", 1) });
    const QList<Bill> pushed = awaitTask(dao.listUnSync(QStringLiteral("me"), 200));
    ASSERT_EQ(pushed.size(), 3);

    // While the push is on the wire, the user edits bill 2 within the same
    // second (same update time) and deletes bill 3.
    Bill edited = stored(2).value();
    edited.remark = QStringLiteral("lunch");
    awaitTask(dao.insertOrReplace(edited));
    Bill deleted = stored(3).value();
    deleted.status = Bill::StatusDeleted;
    awaitTask(dao.insertOrReplace(deleted));

    SyncDataSet result;
    result.updateIds = QList<qint64> { 1, 2 };
    result.newIds = QList<qint64> { 3, 77 };
    awaitTask(dao.saveSyncResultV1(result, pushed));
    EXPECT_EQ(statusOf(1), 1);
    EXPECT_EQ(statusOf(2), 2);
    EXPECT_EQ(stored(2)->remark, QStringLiteral("lunch"));
    EXPECT_EQ(statusOf(3), 0) << "the deletion is still to be pushed";
    EXPECT_EQ(idsOf(awaitTask(dao.listUnSync(QStringLiteral("me"), 200))).size(), 2);

    EXPECT_FALSE(awaitTask(dao._markSyncedAndClaimOfflineBill(2, pushed[1].id == 2 ? pushed[1] : pushed[0])));
    EXPECT_TRUE(awaitTask(dao._markSyncedAndClaimOfflineBill(2)));
}

TEST_F(BillDaoTest, LinksToAConflictingBillFollowItsFreshId)
{
    // 100 refunded by 200 and reimbursed by record 300; 400 links nothing.
    Bill source = bill(100, "me", 1, Bill::Baoxiao, Bill::StatusChanged);
    extraOf(source).rfds = IdAmounts();
    extraOf(source).rfds->set(150, 1);
    extraOf(source).rfds->set(200, 5);
    extraOf(source).bxs = IdAmounts();
    extraOf(source).bxs->set(300, 3);
    Bill refund = bill(200, "me", 1, Bill::Refund, Bill::StatusSynced);
    extraOf(refund).refundsid = 100;
    Bill record = bill(300, "me", 1, Bill::BaoxiaoRecord, Bill::StatusSynced);
    extraOf(record).bxsid = 100;
    Bill other = bill(400, "me", 1, Bill::Spend, Bill::StatusSynced);
    extraOf(other).bxsid = 1000; // contains the digits of 100, but is no link to it
    save({ source, refund, record, other });

    SyncDataSet conflict;
    conflict.confIds = QList<qint64> { 100 };
    awaitTask(dao.saveSyncResultV1(conflict));
    const auto moved = awaitTask(dao.listUnSync(QStringLiteral("me"), 200));
    const QList<qint64> pendingIds = idsOf(moved);
    ASSERT_EQ(pendingIds.size(), 3) << "the moved bill and the two bills whose links changed";
    qint64 fresh = -1;
    for (const Bill &b : moved)
        if (b.type == Bill::Baoxiao)
            fresh = b.id;
    ASSERT_GT(fresh, 0);
    EXPECT_EQ(stored(200)->extra->refundsid, fresh);
    EXPECT_EQ(stored(300)->extra->bxsid, fresh);
    EXPECT_EQ(stored(400)->extra->bxsid, 1000);
    EXPECT_EQ(statusOf(400), 1);

    // The refund moves next: the source's refund map follows, order kept.
    conflict.confIds = QList<qint64> { 200 };
    awaitTask(dao.saveSyncResultV1(conflict));
    const auto keys = stored(fresh)->extra->rfds->keys();
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[0], 150);
    EXPECT_NE(keys[1], 200);
    EXPECT_TRUE(stored(keys[1]).has_value());
}

// ---- maintenance ------------------------------------------------------------

TEST_F(BillDaoTest, MaintenanceWrites)
{
    save({ bill(1, "me", -1, 0, 1, kJan1), bill(2, "me", -1, 0, 2, kJan1 + 100),
        bill(3, "you", -1, 0, 1, kJan1), bill(4, "me", 5, 0, 1, kJan1),
        bill(5, "me", 5, 0, 1, kJan1 + 100) });
    EXPECT_EQ(awaitTask(dao.clearBook(QStringLiteral("me"), -1, kJan1, kJan1 + 100)), 1)
        << "end exclusive, own only";
    EXPECT_TRUE(stored(2));
    EXPECT_TRUE(stored(3));
    EXPECT_TRUE(awaitTask(dao.changeBookName(QStringLiteral("me"), 5, QStringLiteral("Trip"))));
    EXPECT_EQ(stored(4)->bookName, QStringLiteral("Trip"));
    EXPECT_EQ(awaitTask(dao.deleteByBookId(5)), 2);
    EXPECT_EQ(awaitTask(dao.deleteSyncedData()), 1);
    EXPECT_TRUE(stored(2));
}

// ---- a book's bills as one set ----------------------------------------------

// A few hundred bills over three months in books 1, 2 and -1, of the kinds
// the figures tell apart: tagged (one, two or an empty list of tags),
// in another currency, with refunds, not counted, with images, with
// remarks of every form, and one extra that is no JSON.
std::vector<Bill> mixedBooks()
{
    std::vector<Bill> bills;
    const qint64 books[] = { 1, 2, -1 };
    for (int i = 1; i <= 300; ++i) {
        const int types[] = { Bill::Spend, Bill::Income, Bill::Transfer, Bill::Spend, Bill::Refund };
        Bill b = bill(i, "me", books[i % 3], types[i % 5], Bill::StatusSynced,
            kJan1 + qint64(i % 90) * 86400 + i, (i % 37) * 1.25 + 0.01 * (i % 7));
        b.assetid = 1 + i % 4;
        if (i % 6 == 1)
            b.remark = QString();
        else if (i % 6 != 0)
            b.remark = QStringLiteral("r%1").arg(i);
        if (i % 4 == 0)
            extraOf(b).tagIDs = QStringList { QStringLiteral("t%1").arg(i % 3), QStringLiteral("t9") };
        else if (i % 4 == 1)
            extraOf(b).tagIDs = QStringList { QStringLiteral("t%1").arg(i % 5) };
        if (i % 5 == 2) {
            CurrencyExtra curr;
            curr.srcSymbol = QStringLiteral("USD");
            curr.targetSymbol = curr.baseSymbol = QStringLiteral("CNY");
            curr.srcValue = b.money;
            curr.targetValue = curr.baseValue = b.money * 7;
            extraOf(b).curr = curr;
        }
        if (i % 7 == 0) {
            extraOf(b).rfds = IdAmounts();
            extraOf(b).rfds->set(i + 1, 1);
        }
        if (i % 11 == 0)
            b.setFlag(BillExtra::FlagNotCount);
        if (i % 13 == 0)
            b.images = QStringList { QStringLiteral("a.jpg") };
        bills.push_back(b);
    }
    return bills;
}

// What the delete must leave as a row-by-row delete leaves it: the bills,
// the tag rows, the remark index's notes, the schema (triggers included),
// the indexes' agreement with the rows, and the home's month sums of each
// book, read through the sums index after the period cache's log.
Json stateOf(SqlConnection &c)
{
    Json s = Json::object();
    const auto rows = [&c](const char *sql) { return Json(c.rawQuery(QLatin1String(sql))); };
    s["bills"] = rows("SELECT id, bookid, money FROM user_bill ORDER BY id");
    s["tags"] = rows("SELECT billid, bookid, tagid FROM user_bill_tag ORDER BY billid, tagid");
    s["todo"] = rows("SELECT id FROM user_bill_text_todo ORDER BY id");
    s["check"] = rows("PRAGMA integrity_check");
    Json sums = Json::array();
    for (const qint64 book : { 1, 2, -1 })
        for (int month = 0; month < 3; ++month) {
            const qint64 start = kJan1 + month * 30 * 86400;
            const PeriodBillCache::Sums m = PeriodBillCache::sumsOn(
                c, QStringLiteral("me"), book, BillTimeRange { start, start + 30 * 86400 - 1 });
            sums.push_back(m ? Json::array({ m->bills, m->total.pureSpend, m->total.pureIncome, m->exact })
                             : Json(nullptr));
        }
    s["sums"] = sums;
    s["schema"] = rows("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    s["log"] = rows("SELECT name FROM sqlite_temp_master WHERE type='trigger' ORDER BY name");
    return s;
}

const QString kBookOne = QStringLiteral("bookid=? AND time>=? AND time<?");
const QVariantList kBookOneArgs = { 1, 0, kJan1 * 2 };

// The file of mixedBooks, with the forms only another program writes: an
// extra that names tags but is no JSON, and a remark that is a number; the
// remark index caught up.
void saveMixedBooks(BillDao &dao)
{
    awaitTask(dao.saveAll(mixedBooks()));
    awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
        c.execute(QStringLiteral("UPDATE user_bill SET extra='{\"tags\":[' WHERE id IN (4, 5, 6)"));
        c.execute(QStringLiteral("UPDATE user_bill SET remark=7 WHERE id IN (7, 8, 9)"));
        remark_tokenizer::catchUp(c); // as while the app is idle: no notes left
    }));
}

TEST_F(BillDaoTest, BillsDeletedAsOneSetLeaveWhatARowByRowDeleteLeaves)
{
    saveMixedBooks(dao);
    // Tagged bills of book 3 that a range of its bills leaves: without a
    // time, before the range, past it, and with a time kept as a text.
    onDb<void>([](SqlConnection &c) {
        for (const auto &[id, time] : std::vector<std::pair<int, QVariant>> { { 401, QVariant() },
                 { 402, kJan1 - 1 }, { 403, kJan1 * 2 }, { 404, QStringLiteral("soon") } })
            c.execute(QStringLiteral(
                          "INSERT INTO user_bill (id, userid, type, money, status, time, bookid, "
                          "extra, remark) VALUES (?, 'me', 0, 1.5, 1, ?, 3, '{\"tags\":[\"x\"]}', 'tea')"),
                { id, time });
        c.execute(
            QStringLiteral("INSERT INTO user_bill (id, userid, type, money, status, time, bookid, extra, "
                           "remark) VALUES (405, 'me', 0, 1.5, 1, ?, 3, '{\"tags\":[\"x\"]}', 'tea')"),
            { kJan1 + 86400 });
        remark_tokenizer::catchUp(c);
    });
    const auto clearBook = [](qint64 book, qint64 start, qint64 end) {
        return
            [=](SqlConnection &c) { return BillDao::clearBookOn(c, QStringLiteral("me"), book, start, end); };
    };
    const auto asOneSet = [](const char *where, QVariantList args, std::optional<qint64> wholeBook = {}) {
        return [=](SqlConnection &c) {
            return BillDao::deleteBillsOn(c, QLatin1String(where), args, wholeBook);
        };
    };
    const struct {
        const char *where;
        QVariantList args;
        int bills;
        std::function<int(SqlConnection &)> remove;
    } cases[] = {
        { "bookid=? AND time>=? AND time<?", kBookOneArgs, 100, clearBook(1, 0, kJan1 * 2) }, // the merge's
        { "bookid=? AND time>=? AND time<?", kBookOneArgs, 100,
            asOneSet("bookid=? AND time>=? AND time<?", kBookOneArgs) },
        { "bookid=? AND time>=? AND time<?", { 2, kJan1 + 20 * 86400, kJan1 + 50 * 86400 }, 33,
            clearBook(2, kJan1 + 20 * 86400, kJan1 + 50 * 86400) },
        { "bookid=? AND time>=? AND time<?", { 3, kJan1, kJan1 * 2 }, 1, clearBook(3, kJan1, kJan1 * 2) },
        { "userid=? AND bookid=? AND time>=? AND time<?", { QStringLiteral("me"), -1, 0, kJan1 * 2 }, 100,
            clearBook(-1, 0, kJan1 * 2) },
        { "bookid=?", { 2 }, 100, asOneSet("bookid=?", { 2 }, 2) }, // deleteByBookId's
        { "bookid=?", { 3 }, 5, asOneSet("bookid=?", { 3 }, 3) },
    };
    for (const auto &k : cases)
        onDb<void>([&k](SqlConnection &c) {
            SCOPED_TRACE(testing::Message() << k.where << " of " << k.args.front().toString().toStdString());
            const QString where = QLatin1String(k.where);
            const Json before = stateOf(c);
            Json rowByRow, asOneSet;
            {
                SqlConnection::Guard undo(c, "BEGIN IMMEDIATE");
                EXPECT_EQ(c.remove(QStringLiteral("user_bill"), where, k.args), k.bills);
                rowByRow = stateOf(c);
            }
            ASSERT_EQ(stateOf(c), before) << "rolled back";
            SqlConnection::Guard undo(c, "BEGIN IMMEDIATE");
            EXPECT_EQ(k.remove(c), k.bills);
            asOneSet = stateOf(c);
            EXPECT_EQ(asOneSet, rowByRow);
            EXPECT_EQ(asOneSet["check"], Json::array({ Json { { "integrity_check", "ok" } } }));
            EXPECT_NE(asOneSet["tags"], before["tags"]);
            EXPECT_NE(asOneSet["todo"], before["todo"]);
            EXPECT_TRUE(DbSchema::pendingIndexSteps(c).empty()) << "the triggers are back as they were";

            // The change log, set aside, is made anew: a later write is summed.
            c.execute(QStringLiteral("INSERT INTO user_bill (id, userid, type, money, status, time, bookid) "
                                     "VALUES (301, 'me', 1, 2.5, 1, ?, 2)"),
                { kJan1 + 86400 });
            const PeriodBillCache::Sums later = PeriodBillCache::sumsOn(
                c, QStringLiteral("me"), 2, BillTimeRange { kJan1, kJan1 + 30 * 86400 - 1 });
            ASSERT_TRUE(later);
            EXPECT_DOUBLE_EQ(later->total.pureIncome, asOneSet["sums"][3][2].get<double>() + 2.5);
        });
}

// A failure in the middle of the delete (after the tag rows and notes went
// and the triggers were lifted) leaves the file exactly as it was.
TEST_F(BillDaoTest, ABookDeleteFailingMidwayLeavesTheFileAsItWas)
{
    saveMixedBooks(dao);
    onDb<void>([](SqlConnection &c) {
        const Json before = stateOf(c);
        c.execute(QStringLiteral("CREATE TEMP TRIGGER fail_midway BEFORE DELETE ON main.user_bill WHEN "
                                 "old.id=150 BEGIN SELECT RAISE(ABORT, 'injected'); END"));
        EXPECT_THROW(BillDao::deleteBillsOn(c, kBookOne, kBookOneArgs), DbError);
        c.execute(QStringLiteral("DROP TRIGGER temp.fail_midway"));
        EXPECT_EQ(stateOf(c), before);
        EXPECT_EQ(c.rawQuery(QStringLiteral("SELECT count(*) AS n FROM user_bill WHERE bookid=1"))
                      .front()["n"]
                      .get<qint64>(),
            100);
    });
}

TEST_F(BillDaoTest, AccountNameGoesIntoTheSideThatNamesTheAccount)
{
    Bill lend = bill(1, "me", 1, Bill::DebtLend);
    lend.assetid = 7;
    lend.fromid = 5;
    Bill spend = bill(2, "me", 1, Bill::Spend);
    spend.assetid = 7;
    Bill transfer = bill(3, "me", 1, Bill::Transfer);
    transfer.fromid = 5;
    transfer.targetid = 7;
    save({ lend, spend, transfer });
    EXPECT_EQ(awaitTask(dao.updateAssetActs(7, QStringLiteral("Debtor"))), 3);
    EXPECT_EQ(stored(1)->targetact, QStringLiteral("Debtor"));
    EXPECT_EQ(stored(2)->fromact, QStringLiteral("Debtor"));
    EXPECT_EQ(stored(3)->targetact, QStringLiteral("Debtor"));
    EXPECT_EQ(awaitTask(dao.updateAssetActs(5, QStringLiteral("Wallet"))), 2);
    EXPECT_EQ(stored(1)->fromact, QStringLiteral("Wallet"));
    EXPECT_EQ(stored(3)->fromact, QStringLiteral("Wallet"));
}

TEST_F(BillDaoTest, ImportAndReimbursementDeletions)
{
    Bill a = bill(1, "me", 1, 0, 10087), b = bill(2, "me", 1, 0, 10087), c = bill(3, "me", 1, 0, 10086);
    a.packId = 9;
    b.packId = 0;
    c.packId = 9;
    Bill r1 = bill(11, "me", 1, Bill::BaoxiaoRecord), r2 = bill(12, "me", 1, Bill::BaoxiaoRecord);
    extraOf(r1).bxsid = 50;
    extraOf(r2).bxsid = 51;
    save({ a, b, c, r1, r2 });
    EXPECT_EQ(onDb<int>([](SqlConnection &con) {
        return BillDao::deleteWrongDeletedImportBills(con, QStringLiteral("me"));
    }),
        1);
    EXPECT_FALSE(stored(1));
    awaitTask(dao.deleteImportList(QStringLiteral("me"), 0));
    EXPECT_TRUE(stored(3));
    awaitTask(dao.deleteImportList(QStringLiteral("me"), 9));
    EXPECT_FALSE(stored(3));
    EXPECT_TRUE(awaitTask(dao.deleteBaoxiaoEdBills(QStringLiteral("me"), { bill(50, "me", 1) })));
    EXPECT_FALSE(stored(11));
    EXPECT_TRUE(stored(12));
}

// ---- row assembly ---------------------------------------------------------------

TEST_F(BillDaoTest, AssemblyAttachesCategoriesTagsAndSubBills)
{
    category(1, "Food", 1);
    category(2, "Lunch", 1, 1, 2);
    tag("t1", "work");
    Bill sub = bill(1, "me", 1);
    sub.cateid = 2;
    extraOf(sub).tagIDs = QStringList { QStringLiteral("t1"), QStringLiteral("gone") };
    extraOf(sub).rfds = IdAmounts();
    extraOf(sub).rfds->set(20, 2);
    Bill root = bill(2, "me", 1);
    root.cateid = 1;
    Bill refund = bill(20, "me", 1, Bill::Refund, Bill::StatusDeleted); // deleted refund still shows
    refund.time = kJan1 - 10;
    // 120 reimbursement records outside the rows read below.
    Bill many = bill(3, "me", 1, Bill::Baoxiao);
    extraOf(many).bxs = IdAmounts();
    std::vector<Bill> all { sub, root, refund };
    for (qint64 i = 0; i < 120; ++i) {
        extraOf(many).bxs->set(1000 + i, 1);
        all.push_back(bill(1000 + i, "me", 2, Bill::BaoxiaoRecord, 1, kJan1));
    }
    all.push_back(many);
    save(all);

    ListByTimeOptions options;
    options.loadParentCategory = true;
    const auto bills
        = awaitTask(dao.listByTime(QStringLiteral("me"), { 1 }, { kJan1 - 100, kJan1 + 100 }, options));
    ASSERT_EQ(idsOf(bills), (QList<qint64> { 3, 2, 1 })) << "deleted refund is not listed itself";
    const Bill &b1 = bills[2];
    EXPECT_EQ(b1.category->name, QStringLiteral("Lunch"));
    EXPECT_EQ(b1.parentCategory->name, QStringLiteral("Food"));
    ASSERT_TRUE(b1.tagList);
    ASSERT_EQ(b1.tagList->size(), 1);
    EXPECT_EQ(b1.tagList->front().name, QStringLiteral("work"));
    ASSERT_TRUE(b1.refundBills);
    EXPECT_EQ(b1.refundBills->front().id, 20);
    EXPECT_FALSE(bills[1].parentCategory) << "a root has no parent";
    ASSERT_TRUE(bills[0].baoxiaoBills);
    EXPECT_EQ(bills[0].baoxiaoBills->size(), 120);
    EXPECT_EQ(bills[0].baoxiaoBills->back().id, 1119);

    EXPECT_TRUE(
        onDb<QList<Bill>>([](SqlConnection &c) { return BillDao::_listFromDB(c, {}, true); }).isEmpty());
    const auto found = awaitTask(dao.findById(1, true, true));
    EXPECT_EQ(found->category->name, QStringLiteral("Lunch"));
    EXPECT_EQ(found->tagList->size(), 1);
    EXPECT_FALSE(found->refundBills);
}

TEST_F(BillDaoTest, RowsReadStraightAreTheBillsTheJsonReaderGives)
{
    // Rows as other versions or damaged files may hold them: nulls, values
    // of another kind than the column's, unreadable JSON.
    const char *const rows[] = {
        "1, 'me', 0, 'lunch', 12.5, 1, 7, 100, 90, 95, 3, -1, -1, "
        "'{\"tags\":[\"t1\"],\"curr\":{\"ss\":\"USD\",\"sv\":3.5}}', 'cash', NULL, 4, 1, '[\"a\",\"b\"]', 0, "
        "'u', 'bk'",
        "2, 'me', 1, NULL, 5, 1, NULL, 100, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL, NULL, "
        "NULL, NULL",
        "3, 'me', 0, X'6869', 1, 1, NULL, 100, 'abc', '12', 1, 1, 1, '[]', NULL, NULL, -1, 1, '[]', 0, NULL, "
        "NULL",
        "4, 'me', 0, 'x', 1, 1, NULL, 'later', 1, 1, 1, 1, 1, NULL, NULL, NULL, -1, 1, NULL, 0, NULL, NULL",
        "5, 'me', 0, 'x', 1, 1, NULL, 100, 1, 1, 1, 1, 1, '{bad', NULL, NULL, -1, 1, NULL, 0, NULL, NULL",
        "6, NULL, 0, 'x', 1, 1, NULL, 100, 1, 1, 1, 1, 1, NULL, NULL, NULL, -1, 1, NULL, 0, NULL, NULL",
        "7, 'me', 0, 'x', 1, 1, NULL, 100, 1, 1, 1, 1, 1, NULL, NULL, NULL, -1, '7x', 'nope', 0, NULL, NULL",
        "8, 'me', 0, 'x', 1, 1, NULL, 100, 1, 1, 1, 1, 1, NULL, NULL, NULL, -1, 1, '[\"k\"]', 'ios', NULL, "
        "NULL",
    };
    for (const char *values : rows)
        sql(QStringLiteral(
                "INSERT INTO user_bill (id, userid, type, remark, money, status, cateid, time, createtime, "
                "updatetime, assetid, fromid, targetid, extra, fromact, targetact, packid, bookid, images, "
                "platform, username, bookname) VALUES (")
            + QString::fromUtf8(values) + QLatin1Char(')'));
    auto dumps = [](const QList<Bill> &bills) {
        QStringList out;
        for (const Bill &b : bills)
            out << b.toString();
        return out;
    };
    const auto direct = onDb<QList<Bill>>(
        [](SqlConnection &c) { return BillDao::selectBills(c, {}, {}, QStringLiteral("id")); });
    const auto viaJson = onDb<QList<Bill>>([](SqlConnection &c) {
        return BillDao::_listFromDB(c, BillDao::selectRows(c, {}, {}, QStringLiteral("id")), false);
    });
    EXPECT_EQ(idsOf(direct), (QList<qint64> { 1, 2, 3 })) << "unreadable rows are left out";
    EXPECT_EQ(dumps(direct), dumps(viaJson));
}

TEST_F(BillDaoTest, SearchKeepsEveryMatchTheNarrowedScanCouldMiss)
{
    tag("q\"1", "gift");
    auto withRemark = [](Bill b, const char *remark) {
        b.remark = QString::fromUtf8(remark);
        return b;
    };
    Bill quoted = withRemark(bill(4, "me", 1, 0, 1, kJan1 + 4), "-");
    extraOf(quoted).tagIDs = QStringList { QStringLiteral("q\"1") };
    Bill foreign = withRemark(bill(5, "me", 1, 0, 1, kJan1 + 5, 99), "-");
    CurrencyExtra curr;
    curr.srcSymbol = QStringLiteral("USD");
    curr.srcValue = 7.25;
    foreign.setCurrencyExtra(curr);
    save({ withRemark(bill(1, "me", 1, 0, 1, kJan1 + 1), "Food court"),
        withRemark(bill(2, "me", 1, 0, 1, kJan1 + 2), "ÄPFEL"),
        withRemark(bill(3, "me", 1, 0, 1, kJan1 + 3), "a_b"), quoted, foreign,
        withRemark(bill(6, "me", 1, 0, 1, kJan1 + 6), "axb"),
        withRemark(bill(7, "me", 1, 0, 1, kJan1 + 7, 7.25), "-") });
    const struct {
        const char *keyword;
        QList<qint64> expected;
    } cases[] = {
        { "FOOD", { 1 } }, // ASCII letters in any case
        { "äpfel", { 2 } }, // letters with case outside ASCII
        { "a_b", { 3 } }, // _ is no wildcard
        { "gift", { 4 } }, // a tag id that JSON writes escaped
        { "7.25", { 7, 5 } }, // the amount, or the source value of another currency
    };
    for (const auto &c : cases) {
        BillSearchQuery q;
        q.userId = QStringLiteral("me");
        q.keyword = QString::fromUtf8(c.keyword);
        q.bookIds = { 1 };
        EXPECT_EQ(idsOf(awaitTask(dao.search(q))), c.expected) << c.keyword;
    }
}

// ---- lists --------------------------------------------------------------------

TEST_F(BillDaoTest, ListByTimeFilterCombinations)
{
    Bill usd = bill(7, "me", 1, 0, 1, kJan1 + 7);
    CurrencyExtra curr;
    curr.srcSymbol = QStringLiteral("USD");
    usd.setCurrencyExtra(curr);
    save({ bill(1, "me", 1, 0, 1, kJan1), bill(2, "you", 1, 0, 2, kJan1 + 2),
        bill(3, "me", 1, 0, 0, kJan1 + 3), bill(4, "me", 1, 0, 1, kJan1 + 100),
        bill(5, "me", 2, 0, 1, kJan1 + 1), bill(6, "", -1, 0, 2, kJan1 + 6),
        bill(8, "me", -1, 0, 1, kJan1 + 8), bill(9, "you", -1, 0, 1, kJan1 + 9), usd });
    struct Case {
        const char *name;
        QList<qint64> books;
        BillTimeRange range;
        std::optional<QString> member;
        std::optional<QString> currency;
        bool desc;
        QList<qint64> expected;
    } cases[] = {
        { "one book, end second included, deleted left out", { 1 }, { kJan1, kJan1 + 100 }, {}, {}, true,
            { 4, 7, 2, 1 } },
        { "one book oldest first", { 1 }, { kJan1, kJan1 + 99 }, {}, {}, false, { 1, 2, 7 } },
        { "member of a shared book", { 1 }, { kJan1, kJan1 + 100 }, QStringLiteral("you"), {}, true, { 2 } },
        { "two books merged newest first", { 2, 1 }, { kJan1, kJan1 + 99 }, {}, {}, true, { 7, 2, 5, 1 } },
        { "outside books: own and unowned, member ignored", { -1 }, { kJan1, kJan1 + 99 },
            QStringLiteral("you"), {}, true, { 8, 6 } },
        { "currency USD", { 1 }, { kJan1, kJan1 + 100 }, {}, QStringLiteral("USD"), true, { 7 } },
        { "base currency", { 1 }, { kJan1, kJan1 + 100 }, {}, QStringLiteral("CNY"), true, { 4, 2, 1 } },
        { "no book", {}, { kJan1, kJan1 + 100 }, {}, {}, true, {} },
    };
    for (const Case &c : cases) {
        ListByTimeOptions options;
        options.memberId = c.member;
        options.currency = c.currency;
        options.sortByTimeDesc = c.desc;
        EXPECT_EQ(
            idsOf(awaitTask(dao.listByTime(QStringLiteral("me"), c.books, c.range, options))), c.expected)
            << c.name;
    }
    ListByTimeOptions oldestFirst;
    oldestFirst.order = std::vector<OrderByCol> { { QStringLiteral("time"), true } };
    EXPECT_EQ(
        idsOf(awaitTask(dao.listByTime(QStringLiteral("me"), { 2, 1 }, { kJan1, kJan1 + 99 }, oldestFirst))),
        (QList<qint64> { 7, 2, 5, 1 }))
        << "several books are merged newest first whatever the order";
    ListByTimeOptions filtered;
    filtered.dbFilter = [](const Bill &b) { return b.id != 4; };
    EXPECT_EQ(idsOf(awaitTask(dao.listByTime(QStringLiteral("me"), { 1 }, { kJan1, kJan1 + 100 }, filtered))),
        (QList<qint64> { 7, 2, 1 }));
}

// A period of every book goes through each book's rows of the book and time
// index: the bills of every book are in it, the local book's and a bill
// without any book too.
TEST_F(BillDaoTest, APeriodOfEveryBookHoldsTheBillsOfEachBook)
{
    std::vector<Bill> bills;
    for (const auto &[id, book] : { std::pair<qint64, qint64> { 1, 1 }, { 2, 2 }, { 3, -1 }, { 4, 900 } }) {
        Bill b = bill(id, "me", book, Bill::Spend, Bill::StatusChanged, kJan1 + id);
        b.assetid = 7;
        b.cateid = 5;
        extraOf(b).tagIDs = QStringList { QStringLiteral("t1") };
        bills.push_back(b);
    }
    Bill outside = bill(6, "me", 1, Bill::Spend, Bill::StatusChanged, kJan1 + 500);
    outside.assetid = 7;
    outside.cateid = 5;
    bills.push_back(outside);
    save(bills);
    sql(QStringLiteral("UPDATE user_bill SET bookid=NULL WHERE id=4"));
    const QList<qint64> all { 4, 3, 2, 1 };
    EXPECT_EQ(idsOf(awaitTask(dao.listByAsset(QStringLiteral("me"), 7, kJan1, kJan1 + 99))), all);
    EXPECT_EQ(
        idsOf(awaitTask(dao.listByTag(QStringLiteral("me"), { QStringLiteral("t1") }, kJan1 + 99, kJan1))),
        all);
    EXPECT_EQ(
        idsOf(awaitTask(dao.listByCategory(QStringLiteral("me"), -1, 5, { kJan1, kJan1 + 99 }, false))), all);
}

TEST_F(BillDaoTest, ListsByCategoryAssetTagPackAndLookups)
{
    category(1, "Food", 1);
    category(2, "Lunch", 1, 1, 2);
    category(3, "Dinner", 1, 1, 2);
    Bill a = bill(1, "me", 1, 0, 1, kJan1 + 1), b = bill(2, "me", 1, 0, 1, kJan1 + 2),
         c = bill(3, "me", 1, 0, 1, kJan1 + 3);
    a.cateid = 2;
    b.cateid = 1;
    c.cateid = 3;
    a.assetid = 7;
    c.fromid = 7;
    extraOf(a).tagIDs = QStringList { QStringLiteral("t1") };
    a.packId = 9;
    Bill transfer = bill(4, "me", 1, Bill::Transfer, 1, kJan1);
    transfer.fromid = 8;
    Bill future = bill(5, "me", 1, 0, 1, kJan1 + 1000000000);
    future.cateid = 1;
    future.assetid = 6;
    save({ a, b, c, transfer, future });

    EXPECT_EQ(idsOf(awaitTask(dao.listByCategory(QStringLiteral("me"), 1, 1, { kJan1, kJan1 + 99 }, true))),
        (QList<qint64> { 3, 2, 1 }));
    EXPECT_EQ(idsOf(awaitTask(dao.listByCategory(QStringLiteral("me"), 1, 1, { kJan1, kJan1 + 99 }, false))),
        (QList<qint64> { 2 }));
    EXPECT_EQ(idsOf(awaitTask(dao.listByAsset(QStringLiteral("me"), 7))), (QList<qint64> { 3, 1 }));
    EXPECT_EQ(idsOf(awaitTask(dao.listByTag(QStringLiteral("me"), { QStringLiteral("t1") }, 0, 0))),
        (QList<qint64> { 1 }));
    EXPECT_EQ(awaitTask(dao.listByTag(QStringLiteral("me"), {}, kJan1 + 3, kJan1 + 1)).size(), 3);
    EXPECT_EQ(idsOf(awaitTask(dao.listByPackId(QStringLiteral("me"), 9))), (QList<qint64> { 1 }));
    Category food;
    food.id = 1;
    food.bookId = 1;
    b.assetid = 3;
    awaitTask(dao.insertOrReplace(b));
    EXPECT_EQ(awaitTask(dao.findLastBillByCategory(QStringLiteral("me"), food)), 3) << "future bill ignored";
    EXPECT_EQ(awaitTask(dao.findLastBillOfTransfer(QStringLiteral("me"), 1)), 8);
    EXPECT_EQ(awaitTask(dao.findLastBillOfTransfer(QStringLiteral("me"), 2)), -1);
    EXPECT_EQ(awaitTask(dao.countBillsByBookId(1)), 5);
}

TEST_F(BillDaoTest, ReimbursementListByState)
{
    Bill open = bill(1, "me", 1, Bill::Baoxiao, 1, kJan1 + 1),
         done = bill(2, "me", 1, Bill::Baoxiao, 1, kJan1 + 2);
    Bill pending = bill(3, "me", 1, Bill::Baoxiao, 2, kJan1 + 3);
    extraOf(done).bxs = IdAmounts();
    extraOf(done).bxs->set(21, 10);
    open.remark = QStringLiteral("taxi");
    Bill record = bill(21, "me", 1, Bill::BaoxiaoRecord, 1, kJan1);
    save({ open, done, pending, record });
    struct Case {
        BXFilterType type;
        std::optional<QString> keyword;
        QList<qint64> expected;
    } cases[] = {
        { BXFilterType::Not, {}, { 1 } },
        { BXFilterType::OnlyHas, {}, { 2 } },
        { BXFilterType::All, {}, { 2, 1 } },
        { BXFilterType::All, QStringLiteral("TAXI"), { 1 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            idsOf(awaitTask(dao.loadBaoxiao(QStringLiteral("me"), 1, c.type, c.keyword, true))), c.expected);
    const auto withRecord
        = awaitTask(dao.loadBaoxiao(QStringLiteral("me"), 1, BXFilterType::OnlyHas, {}, true));
    ASSERT_TRUE(withRecord.front().baoxiaoBills);
    EXPECT_EQ(withRecord.front().baoxiaoBills->front().id, 21);
}

// ---- search -------------------------------------------------------------------

TEST_F(BillDaoTest, SearchMatchesRemarkCategoryAmountAndTags)
{
    category(1, "Food", 1);
    category(2, "Lunch", 1, 1, 2);
    category(3, "100%_off", 1);
    tag("t1", "午餐");
    auto withRemark = [](Bill b, const char *remark) {
        b.remark = QString::fromUtf8(remark);
        return b;
    };
    Bill root = bill(1, "me", 1, 0, 1, kJan1 + 1, 12.5);
    root.cateid = 1;
    Bill sub = bill(2, "me", 1, 0, 1, kJan1 + 2, 3);
    sub.cateid = 2;
    Bill foreign = bill(3, "me", 1, 0, 1, kJan1 + 3, 80);
    CurrencyExtra curr;
    curr.srcSymbol = QStringLiteral("USD");
    curr.srcValue = 12.5;
    foreign.setCurrencyExtra(curr);
    Bill tagged = withRemark(bill(4, "me", 1, 0, 1, kJan1 + 4, 7), "no digits");
    extraOf(tagged).tagIDs = QStringList { QStringLiteral("t1") };
    save({ root, sub, foreign, tagged, withRemark(bill(5, "me", 1, 0, 1, kJan1 + 5, 4), "a.b"),
        withRemark(bill(6, "me", 1, 0, 1, kJan1 + 6, 4), "axb 0"),
        withRemark(bill(7, "me", 1, 0, 1, kJan1 + 7, 4), "xa.b"),
        withRemark(bill(8, "me", 1, 0, 0, kJan1 + 8, 12.5), "deleted"),
        withRemark(bill(9, "me", 2, 0, 1, kJan1 + 9, 12.5), "other book") });
    struct Case {
        const char *keyword;
        bool subCategories;
        bool exact;
        bool tags;
        QList<qint64> expected;
    } cases[] = {
        { "food", true, false, true, { 2, 1 } },
        { "food", false, false, true, { 1 } },
        { "12.5", true, false, true, { 3, 1 } },
        { "12.50", true, false, true, { 3, 1 } },
        { "0", true, false, true, { 6 } }, // no amount 0, but the remark's digit
        { "午餐", true, false, true, { 4 } },
        { "午餐", true, false, false, {} },
        { "a.b", true, false, true, { 7, 5 } },
        { "a.b", true, true, true, { 5 } },
        { "%", true, false, true, {} }, // the category 100%_off has no bill; % is no wildcard
        { "", true, false, true, { 7, 6, 5, 4, 3, 2, 1 } },
    };
    for (const Case &c : cases) {
        SessionContext::instance().setTagEnabled(c.tags);
        BillSearchQuery q;
        q.userId = QStringLiteral("me");
        q.keyword = QString::fromUtf8(c.keyword);
        q.bookIds = { 1 };
        q.includeSubCategories = c.subCategories;
        q.exact = c.exact;
        EXPECT_EQ(idsOf(awaitTask(dao.search(q))), c.expected) << c.keyword << " sub=" << c.subCategories;
    }
}

// Without an override the search reads the user's tag switch where the
// server's configuration puts it.
class BillDaoUserSwitchTest : public BillDaoTest {
protected:
    void SetUp() override
    {
        BillDaoTest::SetUp();
        SessionContext::instance().setTagEnabled(false);
        KV::resetForTest(dir.filePath(QStringLiteral("settings.json")));
        KV::clearHooksForTest();
        KV::setCipher([](const QString &p) { return p; }, [](const QString &c) { return c; });
        KV::init();
        UserApiConfigs::resetForTest();
    }
    void TearDown() override
    {
        UserApiConfigs::resetForTest();
        KV::resetForTest();
        KV::clearHooksForTest();
        BillDaoTest::TearDown();
    }
};

TEST_F(BillDaoUserSwitchTest, KeywordFindsTagNamesOnlyWhileTheUsersTagSwitchIsOn)
{
    tag("t1", "午餐");
    Bill tagged = bill(4, "me", 1, 0, 1, kJan1 + 4, 7);
    extraOf(tagged).tagIDs = QStringList { QStringLiteral("t1") };
    save({ tagged });
    BillSearchQuery q;
    q.userId = QStringLiteral("me");
    q.keyword = QStringLiteral("午餐");
    q.bookIds = { 1 };
    EXPECT_EQ(idsOf(awaitTask(dao.search(q))), QList<qint64>()) << "the switch is off by default";
    for (const auto &[on, expected] : { std::pair { 1, QList<qint64> { 4 } }, { 0, QList<qint64>() } }) {
        UserApiConfigs::saveConfigsNow(Json { { "tagon", on } });
        EXPECT_EQ(idsOf(awaitTask(dao.search(q))), expected) << "tagon=" << on;
    }
}

TEST_F(BillDaoTest, SearchFilterCombinations)
{
    Bill manual = bill(1, "me", 1, 0, 1, kJan1 + 1, 5);
    manual.assetid = 3;
    Bill repeat = bill(2, "me", 1, 1, 1, kJan1 + 2, 10);
    repeat.platform = 120;
    repeat.images = QStringList { QStringLiteral("k") };
    Bill imported = bill(3, "me", 1, 0, 1, kJan1 + 3, 20);
    imported.platform = 7;
    imported.setFlag(BillExtra::FlagNotCount);
    Bill old = bill(4, "me", 1, 0, 1, kJan1 + 4, 30);
    old.platform = 1;
    old.setFlag(BillExtra::FlagNotBudget);
    Bill late = bill(5, "me", 1, 0, 1, kJan1 + 86400, 40);
    extraOf(late).tagIDs = QStringList { QStringLiteral("a"), QStringLiteral("b") };
    Bill oneTag = bill(6, "me", 1, 2, 1, kJan1 + 6, 50);
    extraOf(oneTag).tagIDs = QStringList { QStringLiteral("a") };
    oneTag.fromid = 3;
    save({ manual, repeat, imported, old, late, oneTag });
    auto base = [] {
        BillSearchQuery q;
        q.userId = QStringLiteral("me");
        q.bookIds = { 1 };
        return q;
    };
    struct Case {
        const char *name;
        std::function<void(BillSearchQuery &)> set;
        QList<qint64> expected;
    } cases[] = {
        { "all", [](BillSearchQuery &) {}, { 5, 6, 4, 3, 2, 1 } },
        { "oldest first", [](BillSearchQuery &q) { q.newestFirst = false; }, { 1, 2, 3, 4, 6, 5 } },
        { "period, end second included",
            [](BillSearchQuery &q) {
                q.range = BillTimeRange { kJan1 + 2, kJan1 + 4 };
            },
            { 4, 3, 2 } },
        { "types",
            [](BillSearchQuery &q) {
                q.types = { 1, 2 };
            },
            { 6, 2 } },
        { "source recurring", [](BillSearchQuery &q) { q.source = 120; }, { 4, 2 } },
        { "source import", [](BillSearchQuery &q) { q.source = 1; }, { 3 } },
        { "source by hand", [](BillSearchQuery &q) { q.source = 0; }, { 5, 6, 1 } },
        { "min only", [](BillSearchQuery &q) { q.money = std::pair(30.0, -1.0); }, { 5, 6, 4 } },
        { "max only", [](BillSearchQuery &q) { q.money = std::pair(-1.0, 10.0); }, { 2, 1 } },
        { "min and max", [](BillSearchQuery &q) { q.money = std::pair(10.0, 20.0); }, { 3, 2 } },
        { "min above max: none", [](BillSearchQuery &q) { q.money = std::pair(20.0, 10.0); },
            { 5, 6, 4, 3, 2, 1 } },
        { "max 0: none", [](BillSearchQuery &q) { q.money = std::pair(-1.0, 0.0); }, { 5, 6, 4, 3, 2, 1 } },
        { "with images", [](BillSearchQuery &q) { q.image = 1; }, { 2 } },
        { "without images", [](BillSearchQuery &q) { q.image = 0; }, { 5, 6, 4, 3, 1 } },
        { "no account", [](BillSearchQuery &q) { q.noAsset = true; }, { 5, 4, 3, 2 } },
        { "account", [](BillSearchQuery &q) { q.assetIds = { 3 }; }, { 6, 1 } },
        { "not counted left out", [](BillSearchQuery &q) { q.includeNotCount = false; }, { 5, 6, 4, 2, 1 } },
        { "out of budget left out", [](BillSearchQuery &q) { q.includeNotBudget = false; },
            { 5, 6, 3, 2, 1 } },
        { "tags any",
            [](BillSearchQuery &q) {
                q.tagIds = { QStringLiteral("a"), QStringLiteral("b") };
            },
            { 5, 6 } },
        { "tags all",
            [](BillSearchQuery &q) {
                q.tagIds = { QStringLiteral("a"), QStringLiteral("b") };
                q.tagMode = TagMatchMode::all;
            },
            { 5 } },
        { "keyword and type",
            [](BillSearchQuery &q) {
                q.keyword = QStringLiteral("50");
                q.types = { 1 };
            },
            {} },
        { "two books keep their own order",
            [](BillSearchQuery &q) {
                q.bookIds = { 2, 1 };
                q.types = { 1 };
            },
            { 2 } },
    };
    for (const Case &c : cases) {
        BillSearchQuery q = base();
        c.set(q);
        EXPECT_EQ(idsOf(awaitTask(dao.search(q))), c.expected) << c.name;
    }
}

// ---- indexes --------------------------------------------------------------------

TEST_F(BillDaoTest, FilesOfEveryVersionGetTheBillIndexes)
{
    auto indexes = [](SqlConnection &c) {
        QStringList names;
        for (const Json &row : c.rawQuery(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='user_bill' ORDER BY name")))
            names << fromStd(row["name"].get<std::string>());
        return names;
    };
    const QStringList expected { QStringLiteral("user_bill_book_cate"),
        QStringLiteral("user_bill_book_odd_remark"), QStringLiteral("user_bill_book_time"),
        QStringLiteral("user_bill_status"), QStringLiteral("user_bill_sums") };
    EXPECT_EQ(onDb<QStringList>(indexes), expected) << "new file";
    for (const char *version : { "963", "964" }) {
        awaitTask(DBProvider::db().close());
        QFile::remove(dbPath());
        sqlOn(dbPath(), { DbSchema::_createBillSql(), QStringLiteral("PRAGMA user_version = ") + version });
        EXPECT_EQ(onDb<QStringList>(indexes), expected) << "file of version " << version;
    }
    // A current file whose index of odd remarks has the older condition
    // (the same rows, dearer to test) gets the current one, holding the
    // remark kept as bytes and neither the text nor the missing one.
    onDb<void>([](SqlConnection &c) {
        c.execute(QStringLiteral("DROP INDEX user_bill_book_odd_remark"));
        c.execute(QStringLiteral("CREATE INDEX user_bill_book_odd_remark ON user_bill (bookid, remark) WHERE "
                                 "typeof(remark) NOT IN ('text','null')"));
        c.execute(QStringLiteral("INSERT INTO user_bill (id, userid, type, money, status, time, bookid, "
                                 "remark) VALUES (1, 'me', 0, 1, 1, 5, 1, x'6869'), (2, 'me', 0, 1, 1, 5, 1, "
                                 "'hi'), (3, 'me', 0, 1, 1, 5, 1, NULL)"));
    });
    awaitTask(DBProvider::db().close());
    EXPECT_TRUE(onDb<bool>([](SqlConnection &c) { return DbSchema::billIndexesCurrent(c); }));
    EXPECT_EQ(onDb<QList<qint64>>([](SqlConnection &c) {
        QList<qint64> ids;
        for (const Json &row : c.rawQuery(QStringLiteral("SELECT id FROM user_bill INDEXED BY "
                                                         "user_bill_book_odd_remark WHERE bookid=1 AND ")
                 + QLatin1String(DbSchema::kOddRemarkRows)))
            ids << row["id"].get<qint64>();
        return ids;
    }),
        QList<qint64> { 1 });
    // Each hot read seeks its index (no scan of the table, no sort of a
    // book's rows), as the statements write their conditions.
    struct Read {
        const char *what;
        QString sql;
        const char *index;
    };
    const QString period
        = QStringLiteral(" FROM user_bill WHERE bookid=1 AND time>=0 AND time<=1 AND status!=0");
    const std::vector<Read> reads {
        { "a book's period", QStringLiteral("SELECT *") + period,
            "user_bill_book_time (bookid=? AND time>? AND time<?)" },
        { "the bills waiting to be sent",
            QStringLiteral(
                "SELECT count(id) FROM user_bill WHERE (userid='me' OR userid='') AND (status=0 OR "
                "status=2) and type!=22 AND ")
                + QLatin1String(DbSchema::kUnsentBills),
            "user_bill_status" },
        { "a period's sums",
            QStringLiteral("SELECT count(*), total(money)") + period + periodSumsMarkIs(true),
            "user_bill_sums (" DOVANE_BILL_ROW_KIND_COLUMN
            "=? AND bookid=? AND type=? AND time>? AND time<?)" },
        { "a book's sums per type",
            QStringLiteral(
                "SELECT type, count(*), total(money) FROM user_bill WHERE (bookid=1 AND status!=0)")
                + billRowKindIs(BillRowKind::Summed) + QStringLiteral(" GROUP BY type"),
            "user_bill_sums (" DOVANE_BILL_ROW_KIND_COLUMN "=? AND bookid=? AND type=?)" },
        { "a book's rows read whole",
            QStringLiteral("SELECT * FROM user_bill WHERE (bookid=1 AND status!=0)")
                + billRowKindIs(BillRowKind::Rich),
            "user_bill_sums (" DOVANE_BILL_ROW_KIND_COLUMN "=? AND bookid=?)" },
        { "an amount under a book's categories",
            QStringLiteral("SELECT id FROM user_bill WHERE bookid=1 AND ")
                + QLatin1String(DbSchema::kBookCategoryRows)
                + QStringLiteral(" AND cateid IN (5,6) AND money>=1 AND money<=2"),
            "user_bill_book_cate (bookid=? AND cateid=? AND money>? AND money<?)" },
        { "a book's next category",
            QStringLiteral("SELECT min(cateid) FROM user_bill WHERE bookid=1 AND ")
                + QLatin1String(DbSchema::kBookCategoryRows) + QStringLiteral(" AND cateid>5"),
            "user_bill_book_cate (bookid=? AND cateid>?)" },
        { "a book's remarks and amounts for an amount many remarks hold",
            QStringLiteral("SELECT id FROM user_bill WHERE bookid=1 AND (instr(remark, '5')>0 OR (money>=4 "
                           "AND money<=6))"),
            "COVERING INDEX user_bill_book_time (bookid=?)" },
        { "a book's remarks that are no texts",
            QStringLiteral("SELECT id FROM user_bill WHERE bookid=1 AND ")
                + QLatin1String(DbSchema::kOddRemarkRows),
            "user_bill_book_odd_remark (bookid=?)" },
    };
    for (const Read &r : reads) {
        const QString plan = onDb<QString>([&r](SqlConnection &c) {
            QString text;
            for (const Json &row : c.rawQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + r.sql))
                text += fromStd(row["detail"].get<std::string>()) + QLatin1Char(';');
            return text;
        });
        EXPECT_TRUE(plan.contains(QLatin1String(r.index))) << r.what << ": " << plan.toStdString();
        EXPECT_FALSE(plan.contains(QLatin1String("SCAN user_bill"))) << r.what << ": " << plan.toStdString();
        EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << r.what << ": " << plan.toStdString();
    }
}

// Statistics as a large file keeps them (300,000 bills in three books), or
// a file analyzed whole, which gives the sums index's kinds a third of the
// rows each. There the home's period sums still seek each kind and book of
// that index: no skip through its kinds, books and types (six times the
// cost of a month) and no scan of the table.
TEST_F(BillDaoTest, ThePeriodSumsSeekTheSumsIndexInAFileWithStatistics)
{
    std::vector<Bill> bills;
    for (int i = 0; i < 60; ++i) {
        Bill b = bill(100 + i, "me", 1 + i % 3, i % 4 == 0 ? Bill::Income : Bill::Spend, Bill::StatusChanged,
            kJan1 + i * 43200);
        if (i % 5 == 0)
            b.images = QStringList { QStringLiteral("a.jpg") };
        bills.push_back(b);
    }
    save(std::move(bills));
    struct Read {
        QString sql;
        QString plan;
    };
    const auto reads = onDb<std::vector<Read>>([](SqlConnection &c) {
        c.execute(QStringLiteral("ANALYZE"));
        c.execute(QStringLiteral("DELETE FROM sqlite_stat1 WHERE tbl='user_bill'"));
        const char *const stats[][2] = {
            { "user_bill_sums", "300000 150000 50000 25000 1 1 1 1 1 1 1 1 1" },
            { "user_bill_book_time", "300000 100000 1 1 1 1 1 1 1 1 1 1 1" },
            { "user_bill_book_cate", "300000 100000 2084 1" },
            { "user_bill_book_odd_remark", "1 1 1" },
        };
        for (const auto &[index, stat] : stats)
            c.execute(QStringLiteral("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES ('user_bill', ?, ?)"),
                { QLatin1String(index), QLatin1String(stat) });
        c.execute(QStringLiteral("ANALYZE sqlite_schema"));
        std::vector<QString> run;
        sqlite3_trace_v2(
            c.sqliteHandle(), SQLITE_TRACE_STMT,
            [](unsigned, void *into, void *statement, void *) {
                static_cast<std::vector<QString> *>(into)->push_back(
                    QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))));
                return 0;
            },
            &run);
        for (const qint64 book : { qint64(1), qint64(-1) })
            PeriodBillCache::sumsOn(
                c, QStringLiteral("me"), book, BillTimeRange { kJan1, kJan1 + 20 * 86400 });
        sqlite3_trace_v2(c.sqliteHandle(), 0, nullptr, nullptr);
        std::vector<Read> out;
        for (const QString &sql : run) {
            if (!sql.contains(QLatin1String("FROM user_bill")))
                continue;
            QString plan;
            for (const Json &row : c.rawQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
                plan += fromStd(row["detail"].get<std::string>()) + QLatin1Char(';');
            out.push_back({ sql, plan });
        }
        return out;
    });
    ASSERT_TRUE(std::any_of(reads.begin(), reads.end(), [](const Read &r) {
        return r.sql.contains(QLatin1String(kBillsBySums)) && r.sql.contains(QLatin1String(" IN (0,1)"));
    })) << "the rows the table does not sum are sought";
    for (const Read &r : reads) {
        EXPECT_FALSE(r.plan.contains(QLatin1String("ANY("))) << r.plan.toStdString() << "\n"
                                                             << r.sql.toStdString();
        EXPECT_FALSE(r.plan.contains(QLatin1String("SCAN user_bill"))) << r.plan.toStdString() << "\n"
                                                                       << r.sql.toStdString();
    }
}

TEST_F(BillDaoTest, AnOlderBookTimeIndexIsReplacedOnOpen)
{
    awaitTask(DBProvider::db().close());
    QFile::remove(dbPath());
    sqlOn(dbPath(),
        { DbSchema::_createBillSql(),
            QStringLiteral("CREATE INDEX user_bill_book_time ON user_bill (bookid, time)"),
            QStringLiteral("CREATE INDEX user_bill_user_time ON user_bill (userid, time)"),
            QStringLiteral("CREATE INDEX user_bill_status ON user_bill (status)"),
            QStringLiteral("PRAGMA user_version = 964") });
    const QString sql = onDb<QString>([](SqlConnection &c) {
        const auto rows = c.rawQuery(QStringLiteral(
            "SELECT sql FROM sqlite_master WHERE type='index' AND name='user_bill_book_time'"));
        return rows.empty() ? QString() : fromStd(rows.front()["sql"].get<std::string>());
    });
    EXPECT_EQ(sql,
        QStringLiteral("CREATE INDEX user_bill_book_time ON user_bill (bookid, time, packid, status, "
                       "type, cateid, money, remark, extra, userid, username, images)"));
    // An index this set no longer has costs every write and is dropped.
    EXPECT_TRUE(onDb<bool>([](SqlConnection &c) {
        return c.rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name='user_bill_user_time'"))
            .empty();
    }));
}

// An index rebuilt without statistics beside analyzed ones would look the
// cheapest to the planner and take queries the others serve better; a file
// without statistics gets none.
TEST_F(BillDaoTest, AReplacedIndexIsAnalyzedOnlyWhereTheFileKeepsStatistics)
{
    const auto statOf = [](SqlConnection &c) {
        if (c.rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name='sqlite_stat1'")).empty())
            return QStringLiteral("no statistics");
        QString out;
        for (const char *index : { "user_bill_book_time", "user_bill_sums" })
            out += c.rawQuery(
                        QStringLiteral("SELECT stat FROM sqlite_stat1 WHERE idx=?"), { QLatin1String(index) })
                       .empty()
                ? QStringLiteral(" none")
                : QStringLiteral(" analyzed");
        return out.trimmed();
    };
    for (const bool analyzed : { true, false }) {
        awaitTask(DBProvider::db().close());
        QFile::remove(dbPath());
        QStringList sql { DbSchema::_createBillSql(),
            QStringLiteral("INSERT INTO user_bill (id, userid, type, money, status, time, bookid) "
                           "VALUES (1, 'me', 0, 5, 1, 100, 1)"),
            QStringLiteral("CREATE INDEX user_bill_book_time ON user_bill (bookid, time)") };
        if (analyzed)
            sql << QStringLiteral("ANALYZE");
        sql << QStringLiteral("PRAGMA user_version = 964");
        sqlOn(dbPath(), sql);
        // The sums index stays without: with them the planner would skip
        // through its kinds to a time range instead of reading one kind.
        EXPECT_EQ(onDb<QString>(statOf),
            analyzed ? QStringLiteral("analyzed none") : QStringLiteral("no statistics"))
            << (analyzed ? "analyzed file" : "file without statistics");
    }
}

TEST_F(BillDaoTest, ABillWithoutARealIdIsNeverStored)
{
    // A folded reimbursement pack of a list carries id -1; deleting it once
    // stored a row under that id.
    Bill pack = bill(-1, "me", 1, Bill::BaoxiaoPack);
    Bill zero = bill(0, "me", 1);
    EXPECT_FALSE(awaitTask(dao.insertOrReplace(pack)));
    save({ zero, bill(5, "me", 1) });
    BillDeleteRequest request;
    request.bill = pack;
    request.revertBalances = false;
    EXPECT_THROW(awaitTask(BillEntryDao().deleteWithBalances(request)), DbError);
    BillSaveRequest save;
    save.bill = zero;
    EXPECT_THROW(awaitTask(BillEntryDao().saveWithBalances(save)), DbError);
    const auto ids = onDb<QList<qint64>>([](SqlConnection &c) {
        QList<qint64> out;
        for (const Json &row : c.rawQuery(QStringLiteral("SELECT id FROM user_bill ORDER BY id")))
            out << row["id"].get<qint64>();
        return out;
    });
    EXPECT_EQ(ids, (QList<qint64> { 5 }));
}

} // namespace
