// The start-up check's quick_check of the database file on generated
// databases of 100,000 and 1,000,000 bills, next to a bare full read of the
// bill table, the least a scan of the file costs.
#include "bench_main.h"
#include "bill_fixture.h"

#include "core/database/db_schema.h"
#include "core/database/sql_connection.h"
#include "core/database/sqlite_malformed_checker.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

using Fixture = OpenBillFixture;

Fixture &fixture(int count)
{
    return openBillFixture(count, QStringLiteral("check_%1").arg(count));
}

// What the start-up check runs off the database thread.
void BM_QuickCheckFile(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    const QString path = f.db.databaseName();
    for (auto _ : state)
        if (SqliteMalformedChecker::quickCheckFile(path))
            state.SkipWithError("the fixture reads as damaged");
}

void BM_FullReadBare(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state) {
        QSqlQuery q(f.db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT sum(length(remark)), sum(money) FROM user_bill"));
        q.next();
        benchmark::DoNotOptimize(q.value(0));
    }
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
}

} // namespace

BENCHMARK(BM_QuickCheckFile)->Apply(sizes);
BENCHMARK(BM_FullReadBare)->Apply(sizes);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    runBenchmarks(argc, argv);
    return 0;
}
