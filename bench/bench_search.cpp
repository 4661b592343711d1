// The local bill search at 100,000 and 1,000,000 bills (three books) through
// the search page's presenter, from the call to the view's report of its
// first page with the figures of the whole result, next to the bare
// statements that read the same first page and the same totals.
#include "bill_fixture.h"

#include "bean/book.h"
#include "core/database/database.h"
#include "core/search/search_presenter_impl.h"
#include "core/session/session_context.h"
#include "database/bill_search_matches.h"
#include "utils/money/dv_money_formatter.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QSqlDatabase>

#include <benchmark/benchmark.h>

#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

std::map<int, std::unique_ptr<DBProvider>> g_providers;
std::map<int, QSqlDatabase> g_bare;

void useSession()
{
    SessionContext::instance().setAccount(QStringLiteral("u1"), QStringLiteral("token"));
    SessionContext::instance().setTagEnabled(true);
}

QSqlDatabase &bare(int count)
{
    auto it = g_bare.find(count);
    if (it != g_bare.end())
        return it->second;
    QSqlDatabase db
        = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("search_%1").arg(count));
    db.setDatabaseName(ensureBillFixture(QStringLiteral(DOVANE_BENCH_DATA_DIR), count, FixtureText::Varied));
    db.open();
    return g_bare.emplace(count, db).first->second;
}

struct CountingView : SearchView {
    qsizetype found = 0;
    qsizetype shown = 0;
    void onGetListFromLocal(QString, SearchResult result) override
    {
        found = result.totals.count;
        shown = result.bills.size();
    }
    void onMoreFromLocal(QString, SearchResult) override { }
    void onSearchFailed(QString, QString) override { found = -1; }
};

// Empty, a remark word, a root category name (with its subcategories),
// an amount, a tag name; a rare remark's two characters, one character and
// four, a rare Latin word in other case, a word of many varied remarks, and
// an amount of one digit that many of them hold.
const char *const kKeywords[]
    = { "", "咖啡", "分类3", "123.5", "标签3", "蛋糕", "糕", "生日蛋糕", "NETFLIX", "订单", "5" };
constexpr int kKeywordCount = int(std::size(kKeywords));
const std::vector<int64_t> kAllKeywords = [] {
    std::vector<int64_t> all;
    for (int i = 0; i < kKeywordCount; ++i)
        all.push_back(i);
    return all;
}();

void BM_SearchThroughPresenter(benchmark::State &state)
{
    DBProvider &db = fixtureProvider(g_providers, int(state.range(1)), FixtureText::Varied);
    DBProvider::Scope scope(db);
    useSession();
    CountingView view;
    SearchPresenterImpl presenter(&view);
    SearchCriteria c;
    for (qint64 id : { 1, 2, 3 }) {
        Book b;
        b.bookId = id;
        c.books << b;
    }
    c.keyword = QString::fromUtf8(kKeywords[state.range(0)]);
    for (auto _ : state) {
        QCoro::waitFor(presenter.searchFromLocal(c));
        benchmark::DoNotOptimize(view.found);
    }
    state.counters["found"] = double(view.found);
    state.counters["shown"] = double(view.shown);
}
BENCHMARK(BM_SearchThroughPresenter)
    ->ArgsProduct({ kAllKeywords, { 100000, 1000000 } })
    ->Unit(benchmark::kMillisecond);

// The search page's way: the first page alone (the reads of its months'
// figures and of the totals held out of the timing), and each of those
// alone, read after it as the page reads them.
struct RowsFirstView : CountingView {
    std::optional<BillSearchRowsQuery> totalsOf;
    QList<QDate> monthsOf;
    bool takesTotalsLater() const override { return true; }
};

QCoro::Task<BillSearchSlice> noTotals(BillSearchRowsQuery)
{
    co_return BillSearchSlice();
}

QCoro::Task<BillSearchSlice> noMonths(BillSearchRowsQuery, QList<QDate>)
{
    co_return BillSearchSlice();
}

void holdReadsAfterRows(SearchPresenterImpl &presenter, RowsFirstView &view)
{
    presenter.setTotalsQuery([&view](BillSearchRowsQuery of) {
        view.totalsOf = of;
        return noTotals(std::move(of));
    });
    presenter.setMonthsQuery([&view](BillSearchRowsQuery of, QList<QDate> months) {
        view.monthsOf = months;
        return noMonths(std::move(of), std::move(months));
    });
}

SearchCriteria threeBooks(int keyword)
{
    SearchCriteria c;
    for (qint64 id : { 1, 2, 3 }) {
        Book b;
        b.bookId = id;
        c.books << b;
    }
    c.keyword = QString::fromUtf8(kKeywords[keyword]);
    return c;
}

void BM_SearchFirstPageAlone(benchmark::State &state)
{
    DBProvider &db = fixtureProvider(g_providers, int(state.range(1)), FixtureText::Varied);
    DBProvider::Scope scope(db);
    useSession();
    RowsFirstView view;
    SearchPresenterImpl presenter(&view);
    holdReadsAfterRows(presenter, view);
    const SearchCriteria c = threeBooks(int(state.range(0)));
    for (auto _ : state) {
        QCoro::waitFor(presenter.searchFromLocal(c));
        benchmark::DoNotOptimize(view.shown);
    }
    state.counters["shown"] = double(view.shown);
    state.counters["totals_later"] = view.totalsOf ? 1 : 0;
    state.counters["months_later"] = double(view.monthsOf.size());
}
BENCHMARK(BM_SearchFirstPageAlone)->ArgsProduct({ kAllKeywords, { 1000000 } })->Unit(benchmark::kMillisecond);

// One first search (keyword kind, file size from the arguments) whose reads
// after its rows were held: what the months and totals benches read again.
struct HeldFirstSearch {
    explicit HeldFirstSearch(benchmark::State &state)
        : scope(fixtureProvider(g_providers, int(state.range(1)), FixtureText::Varied))
        , presenter(&view)
    {
        holdReadsAfterRows(presenter, view);
        QCoro::waitFor(presenter.searchFromLocal(threeBooks(int(state.range(0)))));
    }
    DBProvider::Scope scope;
    bool session = (useSession(), true); // before the presenter is made
    RowsFirstView view;
    SearchPresenterImpl presenter;
};

// The figures of the first page's months, when they come after its rows.
void BM_SearchMonthsAlone(benchmark::State &state)
{
    HeldFirstSearch held(state);
    const RowsFirstView &view = held.view;
    if (!view.totalsOf || view.monthsOf.isEmpty()) {
        state.SkipWithError("the months come with the rows");
        return;
    }
    qsizetype months = 0;
    for (auto _ : state) {
        auto read = bill_search_matches::months(*view.totalsOf, view.monthsOf);
        months = QCoro::waitFor(std::move(read)).plainMonthSums.size();
    }
    state.counters["months"] = double(months);
}
BENCHMARK(BM_SearchMonthsAlone)->ArgsProduct({ kAllKeywords, { 1000000 } })->Unit(benchmark::kMillisecond);

void BM_SearchTotalsAlone(benchmark::State &state)
{
    HeldFirstSearch held(state);
    const RowsFirstView &view = held.view;
    if (!view.totalsOf) {
        state.SkipWithError("the totals come with the rows");
        return;
    }
    qint64 found = 0;
    for (auto _ : state) {
        auto read = bill_search_matches::totals(*view.totalsOf);
        BillSearchSlice sums = QCoro::waitFor(std::move(read));
        found = qint64(sums.richBills.size());
        for (const BillTypeSum &t : std::as_const(sums.plainSums))
            found += t.count;
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_SearchTotalsAlone)->ArgsProduct({ kAllKeywords, { 1000000 } })->Unit(benchmark::kMillisecond);

// The bare statements of the keywords: the rows a keyword matches written
// straight in SQL (the fixture has no currencies, its remarks hold no
// category or tag name, and its tags are written as the program writes
// them), the first page of 100 and the totals per type.
QString bareMatch(int keyword)
{
    if (keyword == 0)
        return QStringLiteral("1");
    if (keyword == 1)
        return QStringLiteral("instr(remark,'咖啡')>0");
    if (keyword == 2) // 分类3: the root 30 and its children 31..33 of each book
        return QStringLiteral("(cateid IN (1030,1031,1032,1033,2030,2031,2032,2033,3030,3031,3032,3033)"
                              " OR instr(remark,'分类3')>0)");
    if (keyword == 3)
        return QStringLiteral("((money>=123.495 AND money<123.505) OR instr(remark,'123.5')>0)");
    if (keyword == 4) // 标签3: the tag 3 of each book
        return QStringLiteral("(instr(extra,'\"tg1_3\"')>0 OR instr(extra,'\"tg2_3\"')>0 OR "
                              "instr(extra,'\"tg3_3\"')>0 OR instr(remark,'标签3')>0)");
    if (keyword == 8)
        return QStringLiteral("remark LIKE '%netflix%'");
    if (keyword == 10)
        return QStringLiteral("((money>=4.995 AND money<5.005) OR instr(remark,'5')>0)");
    return QStringLiteral("instr(remark,'%1')>0").arg(QString::fromUtf8(kKeywords[keyword]));
}

// The fastest plain statement of the first page: each book's first 100 in
// order from its book and time index (it stops there), merged; one sort of
// every match across the three books would read them all.
QString bareFirstPage(int keyword)
{
    const QString order = QStringLiteral(" ORDER BY time DESC, packid DESC, id DESC LIMIT 100");
    QStringList books;
    for (int book : { 1, 2, 3 })
        books << QStringLiteral("SELECT * FROM (SELECT * FROM user_bill WHERE bookid=%1 AND status!=0 AND ")
                     .arg(book)
                + bareMatch(keyword) + order + QLatin1Char(')');
    return QStringLiteral("SELECT * FROM (") + books.join(QStringLiteral(" UNION ALL ")) + QLatin1Char(')')
        + order;
}

void BM_SearchBareFirstPage(benchmark::State &state)
{
    QSqlDatabase &db = bare(int(state.range(1)));
    const QString sql = bareFirstPage(int(state.range(0)));
    int n = 0;
    for (auto _ : state)
        n = bareRows(db, sql, {});
    state.counters["rows"] = n;
}
BENCHMARK(BM_SearchBareFirstPage)
    ->ArgsProduct({ kAllKeywords, { 100000, 1000000 } })
    ->Unit(benchmark::kMillisecond);

void BM_SearchBareTotals(benchmark::State &state)
{
    QSqlDatabase &db = bare(int(state.range(1)));
    const QString sql
        = QStringLiteral("SELECT type, count(*), total(money) FROM user_bill WHERE bookid IN (1,2,3) AND "
                         "status!=0 AND ")
        + bareMatch(int(state.range(0))) + QStringLiteral(" GROUP BY type");
    int n = 0;
    for (auto _ : state)
        n = bareRows(db, sql, {});
    state.counters["rows"] = n;
}
BENCHMARK(BM_SearchBareTotals)
    ->ArgsProduct({ kAllKeywords, { 100000, 1000000 } })
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DVMoneyFormatter::initFromNative();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto &[count, db] : g_bare)
        db.close();
    g_bare.clear();
    for (int count : { 100000, 1000000 })
        QSqlDatabase::removeDatabase(QStringLiteral("search_%1").arg(count));
    for (auto &[count, db] : g_providers)
        QCoro::waitFor(db->close());
    g_providers.clear();
    return 0;
}
