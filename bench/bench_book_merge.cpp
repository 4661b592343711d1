// The local side of a merged book: every bill of the source book goes in one
// statement, as the merge's clean-up runs it. A generated database of
// 300,000 bills in three books gives a source of about 100,000 bills; each
// run deletes inside a transaction that is rolled back afterwards, untimed.
// Its twin is the floor: the same statement on a copy of the file that keeps
// only the index the statement finds its rows by, and no trigger.
#include "bench_main.h"
#include "bill_fixture.h"

#include "core/database/db_schema.h"
#include "core/database/sql_connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

namespace {

// BillDao::clearBook's statement for a book other than -1, timed, and the
// transaction rolled back, untimed.
void clearAndRollBack(benchmark::State &state, SqlConnection &c)
{
    c.execute(QStringLiteral("BEGIN IMMEDIATE"));
    const int removed = c.remove(QStringLiteral("user_bill"),
        QStringLiteral("bookid=? AND time>=? AND time<?"), { 1, 0, qint64(4102444800) * 1000 });
    benchmark::DoNotOptimize(removed);
    state.PauseTiming();
    c.execute(QStringLiteral("ROLLBACK"));
    state.ResumeTiming();
}

void BM_MergeLocalRewrite(benchmark::State &state)
{
    OpenBillFixture &f = openBillFixture(
        300000, QStringLiteral("bench_merge"), [](SqlConnection &c) { DbSchema::ensureIndexes(c); });
    const auto rows = f.conn->rawQuery(QStringLiteral("SELECT count(id) AS n FROM user_bill WHERE bookid=1"));
    state.counters["bills"] = double(rows.front()["n"].get<qint64>());
    for (auto _ : state)
        clearAndRollBack(state, *f.conn);
}

void BM_MergeLocalRewriteBare(benchmark::State &state)
{
    OpenBillFixture &source = openBillFixture(
        300000, QStringLiteral("bench_merge"), [](SqlConnection &c) { DbSchema::ensureIndexes(c); });
    source.conn->rawQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString floor
        = QDir(QStringLiteral(DOVANE_BENCH_DATA_DIR)).filePath(QStringLiteral("bills_merge_floor.db"));
    QFile::remove(floor);
    QFile::copy(source.db.databaseName(), floor);
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_merge_floor"));
        db.setDatabaseName(floor);
        db.open();
        SqlConnection c(db);
        DbSchema::configureConnection(c);
        for (const Json &row :
            c.rawQuery(QStringLiteral("SELECT type, name FROM sqlite_master WHERE tbl_name='user_bill' AND "
                                      "type IN ('index', 'trigger') "
                                      "AND name!='user_bill_book_time' AND sql IS NOT NULL")))
            c.execute(
                QStringLiteral("DROP %1 %2")
                    .arg(fromStd(row["type"].get<std::string>()), fromStd(row["name"].get<std::string>())));
        for (auto _ : state)
            clearAndRollBack(state, c);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_merge_floor"));
}

} // namespace

BENCHMARK(BM_MergeLocalRewrite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MergeLocalRewriteBare)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    runBenchmarks(argc, argv);
    return 0;
}
