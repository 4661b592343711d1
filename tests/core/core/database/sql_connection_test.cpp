#include "bean/user_log.h"
#include "core/bill/bill_balance_plan.h"
#include "core/database/db_schema.h"
#include "core/database/sql_connection.h"
#include "database/asset_dao.h"
#include "database/bill_entry_dao.h"
#include "support/bill_rows.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A scratch database file with the current schema, on its own connection.
class ScratchDb {
public:
    explicit ScratchDb(const QString &name)
        : _name(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _name);
        db.setDatabaseName(path());
        EXPECT_TRUE(db.open());
        SqlConnection c(db);
        DbSchema::onCreate(c, 964);
        for (qint64 id : { 1, 2, 3 }) {
            Asset a(QStringLiteral("u1"));
            a.assetId = id;
            a.name = QStringLiteral("acct%1").arg(id);
            a.icon = QStringLiteral("ic");
            a.money = 1000;
            c.insert(AssetDao::kTable, a.toDbJson(), true);
        }
    }
    ~ScratchDb()
    {
        QSqlDatabase::database(_name, false).close();
        QSqlDatabase::removeDatabase(_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(_name, false); }
    QString path() const { return _dir.filePath(QStringLiteral("t.db")); }

    // Every row of `table`, each column in SQL's own literal form, so a
    // changed type (1 against 1.0 against '1') shows.
    QStringList rows(const QString &table) const
    {
        SqlConnection c(db());
        QStringList cols;
        for (const Json &col : c.rawQuery(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')')))
            cols << QStringLiteral("quote(%1)").arg(fromStd(col["name"].get<std::string>()));
        QStringList out;
        QSqlQuery q = c.cursor(QStringLiteral("SELECT ") + cols.join(QStringLiteral("||'|'||"))
            + QStringLiteral(" FROM ") + table + QStringLiteral(" ORDER BY rowid"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

private:
    QTemporaryDir _dir;
    QString _name;
};

Bill transfer(qint64 id, double money, double fee)
{
    Bill b = billAt(id, QStringLiteral("u1"), 1, Bill::Transfer, money, 1700000000 + id, Bill::StatusChanged);
    b.fromid = 1;
    b.targetid = 2;
    b.fromact = QStringLiteral("acct1");
    b.targetact = QStringLiteral("acct2");
    b.remark = QStringLiteral("房租 transfer");
    b.setFeeOrCoupon(fee);
    return b;
}

Bill spend(qint64 id, double money, qint64 account)
{
    Bill b = billAt(id, QStringLiteral("u1"), 1, Bill::Spend, money, 1700000000 + id, Bill::StatusChanged);
    b.assetid = account;
    return b;
}

// Saves of new and changed bills, with and without accounts and logs.
std::vector<BillSaveRequest> saves()
{
    struct Case {
        Bill bill;
        std::optional<Bill> before;
    };
    const std::vector<Case> cases {
        { transfer(10, 95, 5), std::nullopt },
        { spend(11, 12.5, 3), std::nullopt },
        { spend(12, 0.1, -1), std::nullopt },
        { transfer(10, 80, 0), transfer(10, 95, 5) }, // the first one changed
        { spend(11, 20, 1), spend(11, 12.5, 3) }, // moved to another account
        { transfer(13, 1e9, -2.25), std::nullopt },
    };
    std::vector<BillSaveRequest> out;
    for (const Case &k : cases) {
        BillSaveRequest r;
        r.bill = k.bill;
        r.baseCurrency = QStringLiteral("CNY");
        BillBalancePlan::fill(r, k.before, false);
        if (k.before)
            r.log = UserLog::newModifyBillLog(r.bill, Json { { "money", r.bill.money } });
        out.push_back(std::move(r));
    }
    return out;
}

// The statements of one connection are kept between saves; the rows they
// write are those that statements prepared anew for every save write.
TEST(SqlConnectionTest, KeptStatementsWriteTheRowsFreshOnesWrite)
{
    ScratchDb kept(QStringLiteral("kept_statements")), fresh(QStringLiteral("fresh_statements"));
    const std::vector<BillSaveRequest> requests = saves();
    SqlConnection c(kept.db());
    std::vector<std::vector<Asset>> keptSaved, freshSaved;
    for (const BillSaveRequest &r : requests)
        keptSaved.push_back(BillEntryDao::saveWithBalancesOn(c, r));
    const int prepares = c.prepareCount();
    for (const BillSaveRequest &r : requests)
        keptSaved.push_back(BillEntryDao::saveWithBalancesOn(c, r));
    EXPECT_EQ(c.prepareCount(), prepares) << "a second round of the same saves prepares nothing";

    for (int round = 0; round < 2; ++round) {
        for (const BillSaveRequest &r : requests) {
            SqlConnection once(fresh.db());
            freshSaved.push_back(BillEntryDao::saveWithBalancesOn(once, r));
        }
    }
    ASSERT_EQ(keptSaved.size(), freshSaved.size());
    for (size_t i = 0; i < keptSaved.size(); ++i) {
        ASSERT_EQ(keptSaved[i].size(), freshSaved[i].size()) << i;
        for (size_t j = 0; j < keptSaved[i].size(); ++j)
            EXPECT_EQ(keptSaved[i][j].toDbJson(), freshSaved[i][j].toDbJson()) << i;
    }
    for (const QString &table :
        { QStringLiteral("user_bill"), AssetDao::kTable, QStringLiteral("user_log") }) {
        const QStringList rows = kept.rows(table);
        EXPECT_FALSE(rows.isEmpty()) << table.toStdString();
        EXPECT_EQ(rows, fresh.rows(table)) << table.toStdString();
    }
}

// A kept statement is reset after each use: a read that stopped at its
// first row holds no lock that would keep another connection from writing,
// and a statement that failed runs again once its cause is gone.
TEST(SqlConnectionTest, KeptStatementsHoldNoLockAndRecoverFromFailures)
{
    ScratchDb d(QStringLiteral("kept_locks"));
    SqlConnection c(d.db());
    c.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"));
    c.execute(QStringLiteral("INSERT INTO t (id, v) VALUES (1, 'a'), (2, 'b')"));
    // Rows left unread by a statement run for its effect.
    c.execute(QStringLiteral("SELECT id FROM t"));
    {
        QSqlDatabase other
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kept_other"));
        other.setDatabaseName(d.path());
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        ASSERT_TRUE(other.open());
        SqlConnection o(other);
        EXPECT_NO_THROW(o.execute(QStringLiteral("INSERT INTO t (id, v) VALUES (3, 'c')")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("kept_other"));
    EXPECT_EQ(c.rawQuery(QStringLiteral("SELECT v FROM t WHERE id = ?"), { 3 }).size(), 1u);
    EXPECT_EQ(c.rawQuery(QStringLiteral("SELECT v FROM t WHERE id = ?"), { 9 }).size(), 0u);

    const QString insert = QStringLiteral("INSERT INTO t (id, v) VALUES (?, ?)");
    EXPECT_THROW(c.execute(insert, { 1, QStringLiteral("dup") }), DbError);
    EXPECT_NO_THROW(c.execute(insert, { 4, QStringLiteral("d") }));
    // Too few values fail as they would on a fresh statement, not with the
    // values of the last run.
    EXPECT_THROW(c.execute(insert, { 5 }), DbError);
    EXPECT_EQ(c.rawQuery(QStringLiteral("SELECT id FROM t WHERE id = ?"), { 5 }).size(), 0u);
    EXPECT_EQ(c.rawUpdate(QStringLiteral("UPDATE t SET v = ? WHERE id > ?"), { QStringLiteral("z"), 2 }), 2);
    EXPECT_EQ(c.rawUpdate(QStringLiteral("UPDATE t SET v = ? WHERE id > ?"), { QStringLiteral("y"), 3 }), 1);
}

} // namespace
