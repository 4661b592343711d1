#include "common/money/decimal.h"

#include <benchmark/benchmark.h>

#include <vector>

// Statistics sum every bill with a cut after each addition.
static void BM_AddMHundredThousand(benchmark::State &state)
{
    std::vector<double> amounts;
    amounts.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        amounts.push_back((i % 9973) * 0.37 + 0.01);
    for (auto _ : state)
        benchmark::DoNotOptimize(Decimal::addM(amounts));
}
BENCHMARK(BM_AddMHundredThousand)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
