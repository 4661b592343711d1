// The local bill search at 100,000 bills (three books) through the search
// page's presenter: the table's search and the in-memory narrowing, from
// the call to the view's report.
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
    void onGetListFromLocal(QString, QList<Bill> bills) override { found = bills.size(); }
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
    const char *const keywords[] = { "", "咖啡", "标签3", "123.5" };
    c.keyword = QString::fromUtf8(keywords[state.range(0)]);
    for (auto _ : state) {
        QCoro::waitFor(presenter.searchFromLocal(c));
        benchmark::DoNotOptimize(view.found);
    }
    state.counters["found"] = double(view.found);
}
BENCHMARK(BM_SearchThroughPresenter)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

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
