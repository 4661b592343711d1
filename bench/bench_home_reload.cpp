// The desktop home's reload of the displayed period right after a bill was
// saved, on the generated database of 100,000 bills: the period query on
// the database thread, the hop back and the grouping by day with the
// totals, next to the bare SQLite statement that returns the same rows.
// The same for a period the home pages (its figures summed by the table,
// its first days read): after a save, and summed whole.
#include "bench_main.h"
#include "bill_fixture.h"
#include "support/bill_rows.h"

#include "bean/book.h"
#include "core/database/database.h"
#include "core/home_page/period_bill_query.h"
#include "database/bill_dao.h"
#include "utils/money/dv_money_formatter.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kBills = 100'000;

// Closed in main while Qt is still up: a database closed during static
// destruction crashes the program at exit.
std::unique_ptr<DBProvider> g_db;
std::unique_ptr<DBProvider::Scope> g_scope;

// The generated book with its amounts in whole cents, as the app's forms
// write them: a period holding an amount below a cent is never paged.
QString benchFile()
{
    static const QString file = [] {
        const QString copy = QStringLiteral(DOVANE_BENCH_DATA_DIR "/bills_home_reload.db");
        QFile::remove(copy);
        QFile::copy(ensureBillFixture(QStringLiteral(DOVANE_BENCH_DATA_DIR), kBills), copy);
        QSqlDatabase d
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_home_cents"));
        d.setDatabaseName(copy);
        d.open();
        QSqlQuery(d).exec(QStringLiteral("UPDATE user_bill SET money = round(money, 2)"));
        d.close();
        return copy;
    }();
    return file;
}

DBProvider &provider()
{
    if (!g_db) {
        g_db = DBProvider::createForFile(benchFile());
        g_scope = std::make_unique<DBProvider::Scope>(*g_db);
    }
    return *g_db;
}

DateFilter periodOf(int months)
{
    return months == 12 ? DateFilter::newYearFilter(2020) : DateFilter::create(2020, 6);
}

Bill savedBill(qint64 id, const DateFilter &period)
{
    const qint64 time
        = period.isMonthFilter() ? fixtureMonthStart(2020, 6) + 3600 : fixtureMonthStart(2020, 1) + 3600;
    Bill b = billAt(id, QStringLiteral("u1"), 1, Bill::Spend, 18.8, time, Bill::StatusChanged);
    b.cateid = 1001;
    b.remark = QStringLiteral("午饭");
    return b;
}

void BM_HomeReloadAfterSave(benchmark::State &state)
{
    provider();
    const DateFilter period = periodOf(int(state.range(0)));
    const Book book(1, QStringLiteral("u1"));
    int n = 0;
    double spend = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Bill b = savedBill(9'000'000'000'000'000'001LL, period);
        auto save = BillDao().insertOrReplace(b);
        QCoro::waitFor(save);
        state.ResumeTiming();
        auto reload = queryPeriodBills(QStringLiteral("u1"), book, period);
        QList<Bill> bills = QCoro::waitFor(reload);
        const auto list = buildPeriodList(std::move(bills), period);
        n = int(list->dayList->bills().size());
        spend = list->totalSpend();
    }
    benchmark::DoNotOptimize(spend);
    state.counters["bills"] = n;
}

// Every period counts as one to page here.
void BM_HomePagedReloadAfterSave(benchmark::State &state)
{
    provider();
    const DateFilter period = periodOf(int(state.range(0)));
    const Book book(1, QStringLiteral("u1"));
    qint64 n = 0;
    double spend = 0;
    int cents = 1880;
    for (auto _ : state) {
        state.PauseTiming();
        Bill b = savedBill(9'000'000'000'000'000'002LL, period);
        b.money = ++cents / 100.0; // a change every time
        auto save = BillDao().insertOrReplace(b);
        QCoro::waitFor(save);
        state.ResumeTiming();
        auto reload = queryPeriod(QStringLiteral("u1"), book, period, 80, 0);
        PeriodRead read = QCoro::waitFor(reload);
        const auto list = buildPeriodList(std::move(read.firstDays), period);
        n = read.sums ? read.sums->bills : -1;
        spend = read.sums ? read.sums->total.totalSpend() : 0;
        benchmark::DoNotOptimize(list);
    }
    benchmark::DoNotOptimize(spend);
    state.counters["bills"] = double(n);
}

// Two periods in turn: the figures are summed whole every time.
void BM_HomePagedSumsWhole(benchmark::State &state)
{
    provider();
    const int months = int(state.range(0));
    const DateFilter periods[]
        = { periodOf(months), months == 12 ? DateFilter::newYearFilter(2021) : DateFilter::create(2020, 7) };
    const Book book(1, QStringLiteral("u1"));
    qint64 n = 0;
    int turn = 0;
    for (auto _ : state) {
        auto read = queryPeriod(QStringLiteral("u1"), book, periods[turn++ % 2], 80, 0);
        PeriodRead got = QCoro::waitFor(read);
        n = got.sums ? got.sums->bills : -1;
    }
    state.counters["bills"] = double(n);
}

void BM_HomeReloadBareQuery(benchmark::State &state)
{
    provider();
    static QSqlDatabase db = [] {
        QSqlDatabase d
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_home_bare"));
        d.setDatabaseName(benchFile());
        d.open();
        return d;
    }();
    const DateFilter period = periodOf(int(state.range(0)));
    const auto bounds = BookConfig::getTimeRangeByDateFilter(period, std::nullopt);
    const QString sql = QStringLiteral("SELECT * FROM user_bill WHERE bookid=? AND time>=? AND time<=? AND "
                                       "status!=? ORDER BY time DESC, packid DESC, id DESC");
    int n = 0;
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant &a : QVariantList { 1, bounds[0], bounds[1], 0 })
            q.addBindValue(a);
        q.exec();
        const int columns = q.record().count();
        n = 0;
        while (q.next()) {
            for (int i = 0; i < columns; ++i)
                benchmark::DoNotOptimize(q.value(i));
            ++n;
        }
    }
    state.counters["bills"] = n;
}

// 1: a month of one book, 12: a year of it.
BENCHMARK(BM_HomeReloadAfterSave)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HomeReloadBareQuery)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HomePagedReloadAfterSave)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HomePagedSumsWhole)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DVMoneyFormatter::initFromNative();
    runBenchmarks(argc, argv);
    g_scope.reset();
    g_db.reset();
    return 0;
}
