// The local bill search at 100,000 bills (three books) through the search
// page's presenter, from the call to the view's report of its first page
// with the figures of the whole result.
#include "bill_fixture.h"

#include "bean/book.h"
#include "core/database/database.h"
#include "core/search/search_presenter_impl.h"
#include "core/session/session_context.h"
#include "utils/money/dv_money_formatter.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSearchBills = 100000;

std::unique_ptr<DBProvider> g_searchDb;
std::unique_ptr<DBProvider::Scope> g_searchScope;

void openSearchFixture()
{
    if (g_searchDb)
        return;
    g_searchDb
        = DBProvider::createForFile(ensureBillFixture(QStringLiteral(DOVANE_BENCH_DATA_DIR), kSearchBills));
    g_searchScope = std::make_unique<DBProvider::Scope>(*g_searchDb);
    SessionContext::instance().setAccount(QStringLiteral("u1"), QStringLiteral("token"));
    SessionContext::instance().setTagEnabled(true);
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

void BM_SearchThroughPresenter(benchmark::State &state)
{
    openSearchFixture();
    CountingView view;
    SearchPresenterImpl presenter(&view);
    SearchCriteria c;
    for (qint64 id : { 1, 2, 3 }) {
        Book b;
        b.bookId = id;
        c.books << b;
    }
    // Empty, a remark word, a root category name (with its subcategories),
    // an amount, a tag name.
    const char *const keywords[] = { "", "咖啡", "分类3", "123.5", "标签3" };
    c.keyword = QString::fromUtf8(keywords[state.range(0)]);
    for (auto _ : state) {
        QCoro::waitFor(presenter.searchFromLocal(c));
        benchmark::DoNotOptimize(view.found);
    }
    state.counters["found"] = double(view.found);
    state.counters["shown"] = double(view.shown);
}
BENCHMARK(BM_SearchThroughPresenter)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DVMoneyFormatter::initFromNative();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_searchScope.reset();
    g_searchDb.reset();
    return 0;
}
