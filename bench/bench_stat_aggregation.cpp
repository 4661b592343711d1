// The statistics of one book's year and the year before on the generated
// databases of 100,000 and 1,000,000 bills (about 3,300 and 33,000 bills a
// year): the presenter's load (read, assembly, category ranking, monthly
// series, totals; of the year before what the page compares), the same as a
// walk over bills assembled a slice at a time and through a whole read of
// the bills into a list, the aggregation alone (year and daily series over
// bills in hand), next to bare SQL GROUP BY statements over one year that
// return the same sums.
#include "bench_main.h"
#include "bill_fixture.h"

#include "bean/filter/book_filter.h"
#include "common/time/local_date.h"
#include "core/database/database.h"
#include "core/statistics/local_stat_helper.h"
#include "core/statistics/stat_presenter.h"
#include "database/bill_dao.h"
#include "database/bill_figures_reader.h"
#include "utils/money/dv_money_formatter.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>

namespace {

constexpr int kYear = 2020;

// Closed before the application object goes, at the end of main.
std::map<int, std::unique_ptr<DBProvider>> gProviders;
std::map<int, QSqlDatabase> gBare;

DBProvider &provider(int count)
{
    return fixtureProvider(gProviders, count);
}

QSqlDatabase &bare(int count)
{
    auto &open = gBare;
    auto it = open.find(count);
    if (it != open.end())
        return it->second;
    QSqlDatabase db
        = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stat_%1").arg(count));
    db.setDatabaseName(ensureBillFixture(QStringLiteral(DOVANE_BENCH_DATA_DIR), count));
    db.open();
    return open.emplace(count, db).first->second;
}

QCoro::Task<QList<Bill>> yearBills(Book book, int year = kYear);

class KeptView : public StatView {
public:
    void onGetData(TimeRangeStatistics statistics) override { shown = std::move(statistics); }
    std::optional<TimeRangeStatistics> shown;
};

// What the statistics page waits for: the presenter's load of the year and
// of what it is compared with of the year before, ranked as the page shows it.
QCoro::Task<int> engineYearWithPrevious(Book book)
{
    BookFilter books(book);
    KeptView view;
    StatPresenterImpl presenter(&view);
    QCoro::Task<> load = presenter.refresh(
        DateFilter::newYearFilter(kYear), &books, nullptr, std::nullopt, std::nullopt, std::nullopt);
    co_await std::move(load);
    if (!view.shown || !view.shown->previous)
        co_return -1;
    TimeRangeStatistics &stat = *view.shown;
    stat.prepare();
    const auto count = [](const TimeRangeStatistics &s) { return int(s.bills ? s.bills->size() : 0); };
    co_return count(stat) + count(*stat.previous);
}

// A first load: nothing read before is kept.
void BM_StatYearWithPrevious(benchmark::State &state)
{
    DBProvider &db = provider(int(state.range(0)));
    DBProvider::Scope scope(db);
    const Book book(1, QStringLiteral("u1"));
    int n = QCoro::waitFor(engineYearWithPrevious(book)); // warm the page cache, as the bare side
    for (auto _ : state) {
        dropKeptBillFiguresRows();
        n = QCoro::waitFor(engineYearWithPrevious(book));
    }
    state.counters["bills"] = n;
}

// A refresh of the page over an unchanged file: the rows read last are
// walked again.
void BM_StatYearWithPreviousRefresh(benchmark::State &state)
{
    DBProvider &db = provider(int(state.range(0)));
    DBProvider::Scope scope(db);
    const Book book(1, QStringLiteral("u1"));
    int n = QCoro::waitFor(engineYearWithPrevious(book));
    for (auto _ : state)
        n = QCoro::waitFor(engineYearWithPrevious(book));
    state.counters["bills"] = n;
}

// The same two years walked as bills assembled a slice at a time (the
// figures' reader through QtSql), each added with its whole figures: the
// walk the statistics made before plain rows were read by type and amount.
QCoro::Task<int> sliceWalkYearWithPrevious(Book book)
{
    int n = 0;
    for (int year : { kYear, kYear - 1 }) {
        const DateFilter date = DateFilter::newYearFilter(year);
        const auto range = BookConfig::getTimeRangeByDateFilter(date, std::nullopt);
        auto walk = std::make_shared<LocalStatHelper::Accumulator>(
            LocalStatHelper::groupingOf(date, range), QStringLiteral("CNY"));
        const QList<qint64> books { book.bookId };
        const BillTimeRange span { range[0], range[1] };
        auto t = DBProvider::db().run<bool>([=](SqlConnection &c) {
            return forEachBillFiguresSlice(c, QString(), books, span, [&](const QList<Bill> &slice) {
                for (const Bill &b : slice)
                    if (walk->add(b))
                        walk->addParent(b, std::nullopt);
            });
        });
        co_await std::move(t);
        TimeRangeStatistics stat = walk->finish(range);
        stat.prepare();
        n += static_cast<int>(stat.bills ? stat.bills->size() : 0);
    }
    co_return n;
}

void BM_StatYearWithPreviousSliceWalk(benchmark::State &state)
{
    DBProvider &db = provider(int(state.range(0)));
    DBProvider::Scope scope(db);
    const Book book(1, QStringLiteral("u1"));
    int n = QCoro::waitFor(sliceWalkYearWithPrevious(book));
    for (auto _ : state)
        n = QCoro::waitFor(sliceWalkYearWithPrevious(book));
    state.counters["bills"] = n;
}

// The same two years the way they were loaded before: every bill read whole
// into a list, then aggregated.
QCoro::Task<int> wholeReadYearWithPrevious(Book book)
{
    int n = 0;
    for (int year : { kYear, kYear - 1 }) {
        QList<Bill> bills = co_await yearBills(book, year);
        n += static_cast<int>(bills.size());
        TimeRangeStatistics stat = co_await LocalStatHelper().processStat(
            std::move(bills), 1, std::nullopt, QStringLiteral("CNY"), DateFilter::newYearFilter(year));
        stat.prepare();
    }
    co_return n;
}

void BM_StatYearWithPreviousWholeRead(benchmark::State &state)
{
    DBProvider &db = provider(int(state.range(0)));
    DBProvider::Scope scope(db);
    const Book book(1, QStringLiteral("u1"));
    int n = QCoro::waitFor(wholeReadYearWithPrevious(book));
    for (auto _ : state)
        n = QCoro::waitFor(wholeReadYearWithPrevious(book));
    state.counters["bills"] = n;
}

QCoro::Task<QList<Bill>> yearBills(Book book, int year)
{
    const auto range = BookConfig::getTimeRangeByDateFilter(DateFilter::newYearFilter(year), std::nullopt);
    // Built before the co_await: GCC 12 mis-compiles braced lists inside one.
    const QList<qint64> books { book.bookId };
    const BillTimeRange span { range[0], range[1] };
    co_return co_await BillDao().listByTime(QString(), books, span);
}

QCoro::Task<int> aggregateOnly(QList<Bill> bills)
{
    DateFilter days;
    days.setTimeRangeFilter(localDateTime(kYear, 1, 1), localDateTime(kYear, 12, 30));
    TimeRangeStatistics year = co_await LocalStatHelper().processStat(
        bills, 1, std::nullopt, QStringLiteral("CNY"), DateFilter::newYearFilter(kYear));
    TimeRangeStatistics daily
        = co_await LocalStatHelper().processStat(bills, 1, std::nullopt, QStringLiteral("CNY"), days);
    year.prepare();
    co_return static_cast<int>(year.timeGroupStats->size() + daily.timeGroupStats->size());
}

// The aggregation alone, over bills already read: what the wide home pays
// when it hands its loaded bills to processStat.
void BM_StatYearAggregateOnly(benchmark::State &state)
{
    DBProvider &db = provider(int(state.range(0)));
    DBProvider::Scope scope(db);
    const QList<Bill> bills = QCoro::waitFor(yearBills(Book(1, QStringLiteral("u1"))));
    int n = 0;
    for (auto _ : state)
        n = QCoro::waitFor(aggregateOnly(bills));
    state.counters["bills"] = static_cast<double>(bills.size());
    state.counters["entries"] = n;
}

// A book's rows of a year for the bare GROUP BYs, held to the book and time
// index, which covers every column they read: whatever the statistics make
// of the other indexes, the twin reads only that book's rows of the year.
QString bareYearRows()
{
    return QStringLiteral(" FROM user_bill INDEXED BY user_bill_book_time WHERE bookid=? AND time>=? AND "
                          "time<=? AND status!=? ");
}

void BM_StatYearBareGroupBy(benchmark::State &state)
{
    QSqlDatabase &db = bare(int(state.range(0)));
    const QVariantList args { 1, localSeconds(kYear, 1, 1), localSeconds(kYear + 1, 1, 1) - 1, 0 };
    const QString where = bareYearRows();
    const QString sumByType = QStringLiteral(
        "SUM(CASE WHEN type=0 THEN money ELSE 0 END), SUM(CASE WHEN type=1 THEN money ELSE 0 END)");
    // Category ranking (leaf ids; parents add their children), monthly and
    // daily series in local time; the totals are the sums of the months.
    const QString byCategory
        = QStringLiteral("SELECT cateid, ") + sumByType + where + QStringLiteral("GROUP BY cateid");
    const QString byMonth = QStringLiteral("SELECT strftime('%m', time, 'unixepoch', 'localtime') AS m, ")
        + sumByType + where + QStringLiteral("GROUP BY m");
    const QString byDay = QStringLiteral("SELECT strftime('%j', time, 'unixepoch', 'localtime') AS d, ")
        + sumByType + where + QStringLiteral("GROUP BY d");
    int n = 0;
    for (auto _ : state)
        n = bareRows(db, byCategory, args) + bareRows(db, byMonth, args) + bareRows(db, byDay, args);
    state.counters["rows"] = n;
}

// The bare statements of what the page shows for the year and the year
// before: category ranking, monthly series and members, each year.
void BM_StatYearWithPreviousBare(benchmark::State &state)
{
    QSqlDatabase &db = bare(int(state.range(0)));
    const QString where = bareYearRows();
    const QString sumByType = QStringLiteral(
        "SUM(CASE WHEN type=0 THEN money ELSE 0 END), SUM(CASE WHEN type=1 THEN money ELSE 0 END)");
    const QString byCategory
        = QStringLiteral("SELECT cateid, ") + sumByType + where + QStringLiteral("GROUP BY cateid");
    const QString byMonth = QStringLiteral("SELECT strftime('%m', time, 'unixepoch', 'localtime') AS m, ")
        + sumByType + where + QStringLiteral("GROUP BY m");
    const QString byMember
        = QStringLiteral("SELECT userid, ") + sumByType + where + QStringLiteral("GROUP BY userid");
    int n = 0;
    for (auto _ : state) {
        n = 0;
        for (int year : { kYear, kYear - 1 }) {
            const QVariantList args { 1, localSeconds(year, 1, 1), localSeconds(year + 1, 1, 1) - 1, 0 };
            n += bareRows(db, byCategory, args) + bareRows(db, byMonth, args) + bareRows(db, byMember, args);
        }
    }
    state.counters["rows"] = n;
}

// The floor of the figures' read: the same rows and columns of both years
// stepped through SQLite's own interface, each value fetched, nothing done
// with them.
void BM_StatYearWithPreviousBareRows(benchmark::State &state)
{
    QSqlDatabase &db = bare(int(state.range(0)));
    const QVariant handle = db.driver()->handle();
    sqlite3 *raw = *static_cast<sqlite3 *const *>(handle.constData());
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(raw,
        "SELECT id, time, packid, type, status, money, cateid, extra, userid, username, images FROM "
        "user_bill "
        "WHERE bookid=?1 AND time>=?2 AND time<=?3 AND status!=0 ORDER BY time DESC, packid DESC",
        -1, &st, nullptr);
    int n = 0;
    for (auto _ : state) {
        n = 0;
        for (int year : { kYear, kYear - 1 }) {
            sqlite3_reset(st);
            sqlite3_bind_int64(st, 1, 1);
            sqlite3_bind_int64(st, 2, localSeconds(year, 1, 1));
            sqlite3_bind_int64(st, 3, localSeconds(year + 1, 1, 1) - 1);
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int col = 0; col < 11; ++col) {
                    benchmark::DoNotOptimize(sqlite3_column_type(st, col));
                    benchmark::DoNotOptimize(sqlite3_column_int64(st, col));
                }
                benchmark::DoNotOptimize(sqlite3_column_text(st, 7));
                benchmark::DoNotOptimize(sqlite3_column_text(st, 8));
                benchmark::DoNotOptimize(sqlite3_column_text(st, 9));
                ++n;
            }
        }
    }
    sqlite3_finalize(st);
    state.counters["rows"] = n;
}

} // namespace

BENCHMARK(BM_StatYearWithPrevious)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatYearWithPreviousRefresh)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatYearWithPreviousSliceWalk)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatYearWithPreviousWholeRead)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatYearAggregateOnly)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatYearBareGroupBy)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatYearWithPreviousBareRows)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatYearWithPreviousBare)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DVMoneyFormatter::initFromNative();
    runBenchmarks(argc, argv);
    for (auto &[count, db] : gBare)
        db.close();
    gBare.clear();
    for (int count : { 100000, 1000000 })
        QSqlDatabase::removeDatabase(QStringLiteral("stat_%1").arg(count));
    for (auto &[count, db] : gProviders)
        QCoro::waitFor(db->close());
    gProviders.clear();
    return 0;
}
