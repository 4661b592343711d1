#include "bean/billlist/bill_stat_item.h"
#include "bean/billlist/local_span_cache.h"
#include "bean/billlist/range_bill_list_day.h"
#include "bean/billlist/range_bill_list_month.h"
#include "common/records/record_services.h"
#include "common/time/local_date.h"
#include "core/session/session_context.h"

#include <benchmark/benchmark.h>

#include <QList>

#include <algorithm>
#include <tuple>
#include <vector>

// Grouped-list rebuilds and statistics sets against a loop that only sums
// the amounts: the ratio is what a rebuild costs beyond touching each bill.

namespace {

void wireBaseCurrency()
{
    SessionContext::instance().setBaseCurrency(QStringLiteral("CNY"));
}

// Everyday bills with categories, some refunds, fees, flags and packs of
// reimbursement records; times spread over `days` days from 1 January 2024.
// As the bill table's reads hand them over: newest first (by time, pack id
// and id), bills of one category sharing its one box, bills with the same
// extra text sharing one extra.
QList<Bill> makeBills(int count, int days)
{
    QList<Bill> bills;
    bills.reserve(count);
    Category foodValue(0);
    foodValue.id = 11;
    foodValue.name = QStringLiteral("Food");
    Category payValue(1);
    payValue.id = 21;
    payValue.name = QStringLiteral("Pay");
    const CowBox<Category> food(foodValue), pay(payValue);
    const auto extraOf = [](auto set) {
        Bill b;
        set(b);
        return b.extra;
    };
    const CowBox<BillExtra> fee = extraOf([](Bill &b) { b.setFeeOrCoupon(1.5); });
    const CowBox<BillExtra> coupon = extraOf([](Bill &b) { b.setFeeOrCoupon(-0.5); });
    const CowBox<BillExtra> notCounted = extraOf([](Bill &b) { b.setFlag(BillExtra::FlagNotCount); });
    for (int i = 0; i < count; ++i) {
        Bill b;
        b.id = 1734567890123000000LL + i;
        b.userid = QStringLiteral("u1");
        b.time = localSeconds(2024, 1, 1 + (i % days), 8 + (i * 7) % 14, (i * 13) % 60);
        b.updatetime = b.time;
        b.money = (i % 9973) * 0.37 + 0.01;
        b.assetid = i % 5;
        switch (i % 10) {
        case 0:
            b.type = Bill::Income;
            b.category = pay;
            b.cateid = pay->id;
            break;
        case 1:
            b.type = Bill::Transfer;
            b.fromid = 1;
            b.targetid = 2;
            b.extra = i % 3 == 0 ? fee : coupon;
            break;
        case 2:
            b.type = Bill::BaoxiaoRecord;
            b.packId = i / 30;
            break;
        case 3: {
            b.type = Bill::Spend;
            b.category = food;
            b.cateid = food->id;
            b.extra = BillExtra();
            b.extra->rfds = IdAmounts();
            b.extra->rfds->set(b.id + 1, 1);
            Bill refund;
            refund.id = b.id + 1;
            refund.type = Bill::Refund;
            refund.money = 1;
            b.refundBills = QList<Bill> { refund };
            break;
        }
        case 4:
            b.type = Bill::Spend;
            b.extra = notCounted;
            break;
        default:
            b.type = Bill::Spend;
            b.category = food;
            b.cateid = food->id;
            break;
        }
        bills << b;
    }
    Bill::sortByTime(bills, true);
    return bills;
}

void BM_DayListRebuild(benchmark::State &state)
{
    wireBaseCurrency();
    const int n = int(state.range(0));
    const QList<Bill> bills = makeBills(n, 31);
    RangeBillListDay list(false);
    for (auto _ : state) {
        list.refresh(bills);
        benchmark::DoNotOptimize(list.totalSpend());
    }
    state.counters["per_bill"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DayListRebuild)->Arg(10000)->Unit(benchmark::kMillisecond);

// A period shown for the first time: a list of its own, nothing kept.
void BM_DayListFirstBuild(benchmark::State &state)
{
    wireBaseCurrency();
    const int n = int(state.range(0));
    const QList<Bill> bills = makeBills(n, 31);
    for (auto _ : state) {
        RangeBillListDay list(false);
        list.refresh(bills);
        benchmark::DoNotOptimize(list.totalSpend());
    }
    state.counters["per_bill"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DayListFirstBuild)->Arg(10000)->Unit(benchmark::kMillisecond);

// A rebuild over the same bills read again from the file: equal values in
// boxes of their own, every time (two reads taken in turn).
void BM_DayListRebuildAfterReload(benchmark::State &state)
{
    wireBaseCurrency();
    const int n = int(state.range(0));
    const QList<Bill> reads[] = { makeBills(n, 31), makeBills(n, 31) };
    RangeBillListDay list(false);
    list.refresh(reads[1]);
    size_t turn = 0;
    for (auto _ : state) {
        list.refresh(reads[turn]);
        turn ^= 1;
        benchmark::DoNotOptimize(list.totalSpend());
    }
    state.counters["per_bill"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DayListRebuildAfterReload)->Arg(10000)->Unit(benchmark::kMillisecond);

// The least a grouped day list can do: one pass over the bills in order,
// a new day where the local day changes, each bill's amounts split by the
// same rules into its day's and the list's sums, and a row per bill. The
// day list's rebuild is held to twice this.
void BM_HandDayGrouping(benchmark::State &state)
{
    wireBaseCurrency();
    const int n = int(state.range(0));
    const QList<Bill> bills = makeBills(n, 31);
    const std::optional<QString> currency = recordBaseCurrency();
    struct Day {
        qsizetype firstRow;
        StatSet sums;
    };
    std::vector<Day> days;
    std::vector<const Bill *> rows;
    for (auto _ : state) {
        days.clear();
        rows.clear();
        rows.reserve(size_t(n));
        StatSet total;
        LocalSpanCache span(LocalSpanCache::Unit::day);
        for (const Bill &b : bills) {
            if (days.empty() || !span.contains(b.time)) {
                span.cover(b.time);
                days.push_back({ qsizetype(rows.size()), StatSet() });
            }
            const StatSet s = BillStatItem::fromBill(b, currency).statSet;
            days.back().sums.copy(s);
            total.copy(s);
            rows.push_back(&b);
        }
        benchmark::DoNotOptimize(total.totalSpend());
        benchmark::DoNotOptimize(days.data());
    }
    state.counters["per_bill"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HandDayGrouping)->Arg(10000)->Unit(benchmark::kMillisecond);

// The floor of a grouped day list: the bills' order checked on their sort
// keys, a day cut where the local day changes, and spending and income
// added up per day and per category, refunds and flags left out.
void BM_MinimalDayGrouping(benchmark::State &state)
{
    wireBaseCurrency();
    const int n = int(state.range(0));
    const QList<Bill> bills = makeBills(n, 31);
    const std::optional<QString> currency = recordBaseCurrency();
    struct Day {
        qsizetype firstRow;
        double spend = 0;
        double income = 0;
    };
    struct CategorySums {
        qint64 id;
        double spend = 0;
        double income = 0;
    };
    std::vector<BillListCore::SortKey> keys;
    std::vector<Day> days;
    std::vector<CategorySums> categories;
    std::vector<const Bill *> rows;
    for (auto _ : state) {
        keys.resize(size_t(n));
        bool sorted = true;
        for (qsizetype i = 0; i < n; ++i) {
            const Bill &b = bills.at(i);
            keys[size_t(i)] = { b.time, b.packId, b.id, i };
            if (i > 0) {
                const auto &k = keys[size_t(i)], &p = keys[size_t(i - 1)];
                sorted = sorted && std::tie(p.time, p.packId, p.id) >= std::tie(k.time, k.packId, k.id);
            }
        }
        benchmark::DoNotOptimize(sorted);
        days.clear();
        categories.clear();
        rows.clear();
        rows.reserve(size_t(n));
        LocalSpanCache span(LocalSpanCache::Unit::day);
        for (const Bill &b : bills) {
            if (days.empty() || !span.contains(b.time)) {
                span.cover(b.time);
                days.push_back({ qsizetype(rows.size()) });
            }
            rows.push_back(&b);
            if (b.type != Bill::Spend && b.type != Bill::Income)
                continue;
            const double a = b.getMoneyInBase(currency);
            const qint64 cateId = b.cateid.value_or(-1);
            auto c = std::find_if(
                categories.begin(), categories.end(), [&](const CategorySums &s) { return s.id == cateId; });
            if (c == categories.end())
                c = categories.insert(c, { cateId });
            if (b.type == Bill::Spend) {
                days.back().spend += a;
                c->spend += a;
            } else {
                days.back().income += a;
                c->income += a;
            }
        }
        benchmark::DoNotOptimize(days.data());
        benchmark::DoNotOptimize(categories.data());
    }
    state.counters["per_bill"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MinimalDayGrouping)->Arg(10000)->Unit(benchmark::kMillisecond);

// The rebuild after one bill was edited: the list's own bills, no load to copy.
void BM_DayListRebuildAfterEdit(benchmark::State &state)
{
    wireBaseCurrency();
    const int n = int(state.range(0));
    const QList<Bill> bills = makeBills(n, 31);
    RangeBillListDay list(false);
    list.refresh(bills);
    Bill edited = bills.at(n / 2);
    for (auto _ : state) {
        edited.money += 1;
        list.update(edited);
        benchmark::DoNotOptimize(list.totalSpend());
    }
    state.counters["per_bill"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DayListRebuildAfterEdit)->Arg(10000)->Unit(benchmark::kMillisecond);

// An account's month list over a year: every bill asks whether it shares
// the month of the bill before it.
void BM_MonthListRebuild(benchmark::State &state)
{
    wireBaseCurrency();
    const int n = int(state.range(0));
    const QList<Bill> bills = makeBills(n, 366);
    Asset account;
    account.assetId = 1;
    RangeBillListMonth list(account);
    for (auto _ : state) {
        list.refresh(bills);
        benchmark::DoNotOptimize(list.totalSpend());
    }
    state.counters["per_bill"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MonthListRebuild)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_StatSetOverYear(benchmark::State &state)
{
    wireBaseCurrency();
    const int n = int(state.range(0));
    const QList<Bill> bills = makeBills(n, 366);
    const std::optional<QString> currency = QStringLiteral("CNY");
    for (auto _ : state) {
        StatSet set;
        for (const Bill &b : bills)
            set.copy(BillStatItem::fromBill(b, currency).statSet);
        benchmark::DoNotOptimize(set.totalSpend());
    }
    state.counters["per_bill"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StatSetOverYear)->Arg(100000)->Unit(benchmark::kMillisecond);

// The baseline: one pass that only adds up the amounts.
void BM_PlainSum(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QList<Bill> bills = makeBills(n, n > 10000 ? 366 : 31);
    for (auto _ : state) {
        double sum = 0;
        for (const Bill &b : bills)
            sum += b.money;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["per_bill"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainSum)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
