/*
 * Measures how long SavingDetailPresenterImpl::getAllScheduledTransactions takes for a monthly and
 * a weekly plan. The same function first runs without records to give the bare schedule, from
 * which recordsOf derives the deposits that the timed calls merge back in. Plan and records are
 * built once, outside the timing.
 */
#include "common/time/local_date.h"
#include "core/savingplan/saving_detail_presenter_impl.h"

#include <benchmark/benchmark.h>

// The detail page merges a plan's whole schedule with its records on every
// load: the largest plan the editor allows is 1,024 periods.
namespace {
SavingPlan planOf(const char *frequency)
{
    SavingPlan p;
    p.planid = QStringLiteral("p1");
    p.name = QStringLiteral("p");
    p.mode = SavingsMode::fixedAmount;
    // A start on the 31st makes the monthly schedule meet months without that day.
    p.rule = Json { { "amount", 100.0 }, { "start", localSeconds(2024, 1, 31, 9) }, { "period", 1024 },
        { "frequency", frequency } };
    return p;
}

// Every other planned deposit recorded, and a few extras of other amounts.
QList<SavingTransaction> recordsOf(const SavingPlan &plan)
{
    QList<SavingTransaction> records;
    const QList<SavingTransaction> schedule
        = SavingDetailPresenterImpl::getAllScheduledTransactions(plan, {});
    for (int i = 0; i < schedule.size(); ++i) {
        // Keeps the even indexes and the odd multiples of 7: of 0 to 13, the seven even ones and
        // 7.
        if (i % 2 != 0 && i % 7 != 0)
            continue;
        SavingTransaction t = schedule[i];
        t.transid = QStringLiteral("t%1").arg(i);
        t.planid = plan.planid;
        t.userid = QStringLiteral("u1");
        // Multiples of 7, even ones too (0, 7, 14), get an amount other than the rule's 100.
        if (i % 7 == 0)
            t.amount = 55.5;
        records << t;
    }
    return records;
}

void mergeOf(benchmark::State &state, const char *frequency)
{
    const SavingPlan plan = planOf(frequency);
    const QList<SavingTransaction> records = recordsOf(plan);
    for (auto _ : state)
        benchmark::DoNotOptimize(SavingDetailPresenterImpl::getAllScheduledTransactions(plan, records));
    state.counters["entries"]
        = double(SavingDetailPresenterImpl::getAllScheduledTransactions(plan, records).size());
}
} // namespace

static void BM_MergeMonthlyPlan1024(benchmark::State &state)
{
    mergeOf(state, "month");
}
BENCHMARK(BM_MergeMonthlyPlan1024)->Unit(benchmark::kMillisecond);

static void BM_MergeWeeklyPlan1024(benchmark::State &state)
{
    mergeOf(state, "week");
}
BENCHMARK(BM_MergeWeeklyPlan1024)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
