// The local side of a merged book: every bill of the source book goes as
// one set, as the merge's clean-up deletes them. A generated database of
// 300,000 bills in three books gives a source of about 100,000 bills; each
// run deletes inside a transaction that is rolled back afterwards, untimed.
// The app has read a period by then, so the period cache's change log is
// there too. Its twins: the same rows in one plain statement, every trigger
// firing for each row (how the merge deleted them before), and the floor:
// that statement on a copy of the file that keeps only the index it finds
// its rows by, and no trigger.
#include "bench_main.h"
#include "bill_fixture.h"

#include "core/database/db_schema.h"
#include "core/database/sql_connection.h"
#include "database/bill_dao.h"
#include "database/period_bill_cache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <optional>

#include <benchmark/benchmark.h>

namespace {

const QString kSourceBook = QStringLiteral("bookid=? AND time>=? AND time<?");
const QVariantList kSourceArgs = { 1, 0, qint64(4102444800) * 1000 };

// The file as the app holds it when a merge begins: the home has read a
// period, so the period cache's change log is in place.
OpenBillFixture &openMergeFixture()
{
    OpenBillFixture &f = openBillFixture(
        300000, QStringLiteral("bench_merge"), [](SqlConnection &c) { DbSchema::ensureIndexes(c); });
    PeriodBillCache::sumsOn(*f.conn, QStringLiteral("u1"), 2, BillTimeRange { 0, 4102444800 });
    return f;
}

// `remove` timed, inside a transaction rolled back afterwards, untimed.
// The remark index has caught up before, as the app's does while idle: the
// generated file notes every bill it was filled with.
template<typename F> void removeAndRollBack(benchmark::State &state, SqlConnection &c, F remove)
{
    state.PauseTiming();
    std::optional<SqlConnection::Guard> open(std::in_place, c, "BEGIN IMMEDIATE");
    c.execute(QStringLiteral("DELETE FROM user_bill_text_todo"));
    state.ResumeTiming();
    benchmark::DoNotOptimize(remove());
    state.PauseTiming();
    open.reset();
    state.ResumeTiming();
}

// BillDao::clearBook's delete for a book other than -1, as the merge asks
// for it: every bill of the book.
void BM_MergeLocalRewrite(benchmark::State &state)
{
    OpenBillFixture &f = openMergeFixture();
    const auto rows = f.conn->rawQuery(QStringLiteral("SELECT count(id) AS n FROM user_bill WHERE bookid=1"));
    state.counters["bills"] = double(rows.front()["n"].get<qint64>());
    for (auto _ : state)
        removeAndRollBack(state, *f.conn, [&] {
            return BillDao::clearBookOn(
                *f.conn, QStringLiteral("u1"), 1, kSourceArgs[1].toLongLong(), kSourceArgs[2].toLongLong());
        });
}

// The same bills in one plain statement, every trigger firing for each row.
void BM_MergeLocalRewriteRowTriggers(benchmark::State &state)
{
    OpenBillFixture &f = openMergeFixture();
    for (auto _ : state)
        removeAndRollBack(state, *f.conn,
            [&] { return f.conn->remove(QStringLiteral("user_bill"), kSourceBook, kSourceArgs); });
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
            removeAndRollBack(
                state, c, [&] { return c.remove(QStringLiteral("user_bill"), kSourceBook, kSourceArgs); });
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_merge_floor"));
}

} // namespace

BENCHMARK(BM_MergeLocalRewrite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MergeLocalRewriteRowTriggers)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MergeLocalRewriteBare)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    runBenchmarks(argc, argv);
    return 0;
}
