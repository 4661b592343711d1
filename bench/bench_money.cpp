/*
 * Times formatMoney over one fixed list of 100,000 signed amounts, built before the loop so that
 * only formatting is measured; the benchmark's argument turns the thousands flag off and on.
 */
#include "utils/date_utils.h"
#include "utils/money/dv_money_formatter.h"

#include <benchmark/benchmark.h>

#include <vector>

// A long bill list formats every amount it shows.
static void BM_FormatMoneyHundredThousand(benchmark::State &state)
{
    DVMoneyFormatter::initFromNative();
    const bool thousands = state.range(0) != 0;
    std::vector<double> amounts;
    amounts.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        amounts.push_back((i % 2 ? -1 : 1) * ((i % 99991) * 13.37 + 0.01));
    for (auto _ : state) {
        for (size_t i = 0; i < amounts.size(); ++i)
            benchmark::DoNotOptimize(formatMoney(amounts[i], int(i % 3) - 1, QString(), 2, false, thousands));
    }
    // Counts amounts, not passes: 10 iterations report 1,000,000 items.
    state.SetItemsProcessed(state.iterations() * qint64(amounts.size()));
}
BENCHMARK(BM_FormatMoneyHundredThousand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
