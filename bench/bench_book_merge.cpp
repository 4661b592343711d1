// The local side of a merged book: every bill of the source book goes in one
// statement, as the merge's clean-up runs it. A generated database of
// 300,000 bills in three books gives a source of about 100,000 bills; each
// run deletes inside a transaction that is rolled back afterwards, untimed.
#include "bench_main.h"
#include "bill_fixture.h"

#include "core/database/db_schema.h"
#include "core/database/sql_connection.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

void BM_MergeLocalRewrite(benchmark::State &state)
{
    OpenBillFixture &f = openBillFixture(
        300000, QStringLiteral("bench_merge"), [](SqlConnection &c) { DbSchema::ensureIndexes(c); });
    const auto rows = f.conn->rawQuery(QStringLiteral("SELECT count(id) AS n FROM user_bill WHERE bookid=1"));
    state.counters["bills"] = double(rows.front()["n"].get<qint64>());
    for (auto _ : state) {
        f.conn->execute(QStringLiteral("BEGIN IMMEDIATE"));
        // BillDao::clearBook's statement for a book other than -1.
        const int removed = f.conn->remove(QStringLiteral("user_bill"),
            QStringLiteral("bookid=? AND time>=? AND time<?"), { 1, 0, qint64(4102444800) * 1000 });
        benchmark::DoNotOptimize(removed);
        state.PauseTiming();
        f.conn->execute(QStringLiteral("ROLLBACK"));
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_MergeLocalRewrite)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    runBenchmarks(argc, argv);
    return 0;
}
