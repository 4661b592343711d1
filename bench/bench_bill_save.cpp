// Saving one bill from the entry page (the bill row, two account balances
// read and written in the same transaction, and a change-log entry) next to
// a bare insert of the same bill row, all durable (synchronous=FULL, one
// commit each). Runs the exact body the save runs on the database thread.
// The bare insert is measured twice: through the connection's row insert,
// and as one statement prepared once with the row's values bound directly.
#include "bean/user_log.h"
#include "bench_main.h"
#include "core/bill/bill_balance_plan.h"
#include "core/database/db_schema.h"
#include "core/database/sql_connection.h"
#include "database/asset_dao.h"
#include "database/bill_entry_dao.h"
#include "support/bill_rows.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Members are destroyed in reverse order: the SqlConnection first, then the database handle, and
// last the directory that holds the file.
struct Db {
    QTemporaryDir dir;
    QSqlDatabase db;
    std::unique_ptr<SqlConnection> conn;
};

// Opened by the first benchmark that asks for it and shared by the later ones, so their rows pile
// up in one file. Each benchmark starts its ids in a range of its own (1,000,000, 5,000,000 and
// 9,000,000) to stay clear of the others' rows.
Db &database()
{
    static Db d = [] {
        Db x;
        x.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_save"));
        x.db.setDatabaseName(x.dir.filePath(QStringLiteral("save.db")));
        x.db.open();
        x.conn = std::make_unique<SqlConnection>(x.db);
        DbSchema::configureConnection(*x.conn);
        // Comes after configureConnection, so FULL holds whatever that call chose.
        x.conn->execute(QStringLiteral("PRAGMA synchronous=FULL"));
        DbSchema::onCreate(*x.conn, 964);
        // Ids 1 and 2 and the names acct1 and acct2 are the ones transferBill refers to; the saves
        // move the balances of these two rows.
        for (qint64 id : { 1, 2 }) {
            Asset a(QStringLiteral("u1"));
            a.assetId = id;
            a.name = QStringLiteral("acct%1").arg(id);
            a.icon = QStringLiteral("ic");
            a.money = 1000;
            x.conn->insert(AssetDao::kTable, a.toDbJson(), true);
        }
        return x;
    }();
    return d;
}

Bill transferBill(qint64 id, bool tagged = false)
{
    Bill b = billAt(id, QStringLiteral("u1"), 1, Bill::Transfer, 95, 1700000000, Bill::StatusChanged);
    b.fromid = 1;
    b.targetid = 2;
    b.fromact = QStringLiteral("acct1");
    b.targetact = QStringLiteral("acct2");
    b.remark = QStringLiteral("房租 transfer");
    b.setFeeOrCoupon(5);
    // extra must already hold a value here, and only billAt or setFeeOrCoupon can have given it
    // one, so this stays after them.
    if (tagged)
        b.extra->tagIDs = QStringList { QStringLiteral("tg1"), QStringLiteral("tg2") };
    return b;
}

void BM_SaveBillWithBalancesAndLog(benchmark::State &state)
{
    Db &d = database();
    qint64 id = 1'000'000;
    Bill before = transferBill(0);
    for (auto _ : state) {
        BillSaveRequest r;
        r.bill = transferBill(++id, state.range(0) != 0);
        // The amount runs from 95 to 101, while the old bill stays at 95: id 1,000,001 gives 97,
        // and 1,000,006, a multiple of 7, gives 95 again, an unchanged amount.
        r.bill.money = 95 + double(id % 7);
        r.baseCurrency = QStringLiteral("CNY");
        // The old bill takes the new one's id, so the plan compares two states of one bill. It is
        // passed in memory and not read from the table.
        before.id = r.bill.id;
        // Needs the final amount and the matching id, so it follows both assignments.
        BillBalancePlan::fill(r, before, false);
        r.log = UserLog::newModifyBillLog(r.bill, Json { { "money", r.bill.money } });
        benchmark::DoNotOptimize(BillEntryDao::saveWithBalancesOn(*d.conn, r));
    }
}
// Argument: the bill carries two tags (each a row of the bills' tag table).
BENCHMARK(BM_SaveBillWithBalancesAndLog)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Building the bill and turning it into JSON are timed here along with the insert; the prepared
// variant does both before its loop.
void BM_BareBillInsert(benchmark::State &state)
{
    Db &d = database();
    qint64 id = 5'000'000;
    for (auto _ : state) {
        const Bill b = transferBill(++id);
        benchmark::DoNotOptimize(d.conn->insert(QStringLiteral("user_bill"), b.toDbJson(), true));
    }
}
BENCHMARK(BM_BareBillInsert)->Unit(benchmark::kMicrosecond);

void BM_BarePreparedBillInsert(benchmark::State &state)
{
    Db &d = database();
    const Json row = transferBill(0, state.range(0) != 0).toDbJson();
    QStringList columns, marks;
    QVariantList values;
    // One walk over the JSON fills all three lists, so column, mark and value share an index.
    for (auto it = row.begin(); it != row.end(); ++it) {
        columns << fromStd(it.key());
        marks << QStringLiteral("?");
        values << SqlConnection::toSqlValue(it.value());
    }
    // The row must have an "id" key: indexOf gives -1 without one, which is no valid index into
    // values below.
    const int idAt = int(columns.indexOf(QStringLiteral("id")));
    QSqlQuery q(d.db);
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO user_bill (") + columns.join(QLatin1Char(','))
        + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
    qint64 id = 9'000'000;
    for (auto _ : state) {
        values[idAt] = ++id;
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec())
            state.SkipWithError(q.lastError().text().toStdString().c_str());
        // Frees the executed statement for the next round and keeps it prepared.
        q.finish();
    }
}
BENCHMARK(BM_BarePreparedBillInsert)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A sync's bulk write: 200,000 bills (a third with a tag) in one transaction
// into a new file, with the tag table's triggers (1) or without them (0).
void BM_BulkInsertBills(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass gets a new directory, so it starts from an empty file.
        QTemporaryDir dir;
        {
            QSqlDatabase db
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_bulk"));
            db.setDatabaseName(dir.filePath(QStringLiteral("bulk.db")));
            db.open();
            SqlConnection c(db);
            DbSchema::configureConnection(c);
            DbSchema::onCreate(c, 964);
            // DROP TRIGGER without IF EXISTS fails on an unknown name, so these three must match
            // the triggers onCreate makes.
            if (state.range(0) == 0)
                for (const char *t :
                    { "user_bill_tag_insert", "user_bill_tag_update", "user_bill_tag_delete" })
                    c.execute(QStringLiteral("DROP TRIGGER ") + QLatin1String(t));
            // Only the keys of this sample bill are used, to fix the column order of the
            // statement.
            const Json row = transferBill(0).toDbJson();
            QStringList columns, marks;
            for (auto it = row.begin(); it != row.end(); ++it) {
                columns << fromStd(it.key());
                marks << QStringLiteral("?");
            }
            const int idAt = int(columns.indexOf(QStringLiteral("id")));
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT OR REPLACE INTO user_bill (") + columns.join(QLatin1Char(','))
                + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
            state.ResumeTiming();
            c.transaction([&] {
                for (qint64 id = 1; id <= 200'000; ++id) {
                    // Ids divisible by 3 carry tags, 66,666 of the 200,000. Both arguments build
                    // the same bills inside the clock, so their times differ by the triggers'
                    // work.
                    const Json r = transferBill(id, id % 3 == 0).toDbJson();
                    int i = 0;
                    // Values are bound by position, so each bill's JSON must give the same keys in
                    // the same order as the sample row, tagged or not.
                    for (auto it = r.begin(); it != r.end(); ++it, ++i)
                        q.bindValue(i, SqlConnection::toSqlValue(it.value()));
                    q.bindValue(idAt, id);
                    if (!q.exec())
                        state.SkipWithError(q.lastError().text().toStdString().c_str());
                }
            });
            state.PauseTiming();
            q.finish();
        }
        // Qt wants no handle or query left on a connection when it is removed, which is why q, c
        // and db live in the inner block.
        QSqlDatabase::removeDatabase(QStringLiteral("bench_bulk"));
        state.ResumeTiming();
    }
}
// A fixed count of one keeps the library from repeating the pass to reach its minimum time.
BENCHMARK(BM_BulkInsertBills)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt's SQL drivers need the application object, so it exists before any benchmark opens a
    // database.
    QCoreApplication app(argc, argv);
    runBenchmarks(argc, argv);
    return 0;
}
