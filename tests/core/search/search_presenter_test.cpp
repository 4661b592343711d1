#include "core/search/search_presenter_impl.h"

#include "support/await.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Keeps successes and failures in separate lists, so a test can show that one happened and the
// other did not. A further page would be logged with a trailing "+", so it cannot pass for a first
// result.
struct RecordingView : SearchView {
    QStringList shown;
    QList<int> counts;
    QStringList failures;
    void onGetListFromLocal(QString keyword, SearchResult result) override
    {
        shown << keyword;
        counts << int(result.totals.count);
    }
    void onMoreFromLocal(QString keyword, SearchResult) override { shown << keyword + QStringLiteral("+"); }
    void onSearchFailed(QString keyword, QString message) override { failures << keyword + ':' + message; }
};

// A query held until its gate (a stopped timer) is started by the test,
// in the shape of the in-memory search or of the table's first read.
struct GatedQuery {
    std::map<QString, std::shared_ptr<QTimer>> gates;
    // Number of bills to return per keyword. A negative size makes the query throw once its gate
    // opens.
    std::map<QString, int> sizes;
    QCoro::Task<QList<Bill>> operator()(BillSearchQuery q)
    {
        const QString key = q.keyword.value_or(QString());
        // The copied pointer lives in the coroutine frame, so the timer outlasts the suspension
        // even if the map entry is replaced meanwhile.
        auto gate = gates.at(key);
        co_await *gate;
        // Thrown after the wait, so the failure arrives asynchronously, as a rejected task and not
        // out of the call itself.
        if (sizes.at(key) < 0)
            throw std::runtime_error("disk I/O error");
        QList<Bill> out;
        for (int i = 0; i < sizes.at(key); ++i) {
            Bill b;
            b.id = i + 1;
            out << b;
        }
        co_return out;
    }
    QCoro::Task<BillMatchedSlice> table(BillSearchQuery q)
    {
        BillMatchedSlice matched;
        // An exception from the gated rows passes through this await, so a negative size fails the
        // table way too.
        QList<Bill> bills = co_await (*this)(std::move(q));
        // The table way supplies its own count, here equal to the number of rows: size 3 gives
        // count 3.
        matched.slice.plainSums[Bill::Spend].count = bills.size();
        matched.slice.bills = std::move(bills);
        co_return matched;
    }

    void add(const QString &key, int size)
    {
        // Awaiting a timer that is not running resumes at once: the gate runs
        // from the start and the test lets it through by restarting it short.
        auto t = std::make_shared<QTimer>();
        t->setSingleShot(true);
        // One hour in milliseconds, far longer than a test should take, so in practice only a
        // restart opens the gate.
        t->start(3600 * 1000);
        gates[key] = t;
        sizes[key] = size;
    }
};

// Both ways of the presenter's search go through the gated query.
void useGated(SearchPresenterImpl &presenter, std::shared_ptr<GatedQuery> query)
{
    // Both lambdas hold the shared pointer by value. The query coroutines use the object through
    // this after suspending, so it has to stay alive until they finish.
    presenter.setQuery([query](BillSearchQuery q) { return (*query)(std::move(q)); });
    presenter.setMatchQuery(
        [query](BillSearchQuery q, BillSearchNarrowing, int) { return query->table(std::move(q)); });
}

// A keyword search the table decides, or with a criterion that keeps it in
// memory.
SearchCriteria withKeyword(const char *k, bool inMemory = true)
{
    SearchCriteria c;
    c.keyword = QString::fromUtf8(k);
    // The no-tags criterion alone switches between the two ways. The bills built here carry no
    // tags, so it removes none of them.
    c.onlyNoTags = inMemory;
    return c;
}

} // namespace

TEST(SearchPresenter, OnlyTheLatestSearchReportsWhateverOrderTheyFinishIn)
{
    for (const bool inMemory : { true, false }) {
        SCOPED_TRACE(inMemory ? "in memory" : "in the table");
        RecordingView view;
        SearchPresenterImpl presenter(&view);
        auto query = std::make_shared<GatedQuery>();
        query->add(QStringLiteral("old"), 3);
        query->add(QStringLiteral("new"), 1);
        useGated(presenter, query);
        // Guards the setup: if the criteria stopped selecting the intended way, both rounds could
        // run the same path and still pass.
        ASSERT_EQ(SearchPresenterImpl::tableDecides(withKeyword("new", inMemory)), !inMemory);

        // Both searches are started before either gate opens, so the older one is still pending
        // when the newer one replaces it.
        auto older = presenter.searchFromLocal(withKeyword("old", inMemory));
        auto newer = presenter.searchFromLocal(withKeyword("new", inMemory));
        // The newer search is awaited to its end before the older gate is opened, which fixes the
        // finishing order as new, then old.
        query->gates.at(QStringLiteral("new"))->start(0);
        awaitTask(std::move(newer));
        query->gates.at(QStringLiteral("old"))->start(0);
        awaitTask(std::move(older));
        EXPECT_EQ(view.shown, QStringList { QStringLiteral("new") })
            << "the older search finished last and is dropped";
        // A single count of 1 belongs to "new"; the older search would have added 3.
        EXPECT_EQ(view.counts, QList<int> { 1 });
    }
}

TEST(SearchPresenter, AFailedQueryIsReportedAsAFailureNotAsAnEmptyList)
{
    for (const bool inMemory : { true, false }) {
        SCOPED_TRACE(inMemory ? "in memory" : "in the table");
        RecordingView view;
        SearchPresenterImpl presenter(&view);
        auto query = std::make_shared<GatedQuery>();
        query->add(QStringLiteral("x"), -1);
        // A zero-delay timer stays active until the event loop runs, so opening the gate before
        // the search starts still lets the query wait on it and resume.
        query->gates.at(QStringLiteral("x"))->start(0);
        useGated(presenter, query);
        awaitTask(presenter.searchFromLocal(withKeyword("x", inMemory)));
        EXPECT_TRUE(view.shown.isEmpty());
        EXPECT_EQ(view.failures, QStringList { QStringLiteral("x:disk I/O error") });
    }
}

TEST(SearchPresenter, AResultIsNarrowedInMemoryBeforeItIsShown)
{
    RecordingView view;
    SearchPresenterImpl presenter(&view);
    presenter.setQuery([](BillSearchQuery) -> QCoro::Task<QList<Bill>> {
        QList<Bill> out;
        for (qint64 id : { 1, 2, 3 }) {
            Bill b;
            b.id = id;
            // Category and bill ids match, so keeping category 2 keeps exactly bill 2 of the
            // three.
            b.cateid = id;
            out << b;
        }
        co_return out;
    });
    // The table narrows the others.
    SearchCriteria c = withKeyword("x");
    Category keep;
    keep.id = 2;
    c.categoriesFilter = CategoriesFilter({ keep });
    awaitTask(presenter.searchFromLocal(c));
    // The count is 1 and not 3, so the totals are taken from the narrowed rows and not from what
    // the query returned.
    EXPECT_EQ(view.counts, QList<int> { 1 });
}

namespace {

// A view that takes the totals after the rows, logging both in order.
struct RowsFirstView : SearchView {
    QStringList log;
    void onGetListFromLocal(QString keyword, SearchResult result) override
    {
        log << QStringLiteral("rows %1 %2%3")
                   .arg(keyword)
                   .arg(result.bills.size())
                   .arg(result.totalsPending ? QStringLiteral(" pending") : QString());
    }
    void onMoreFromLocal(QString keyword, SearchResult) override { log << QStringLiteral("more ") + keyword; }
    void onSearchFailed(QString keyword, QString) override { log << QStringLiteral("failed ") + keyword; }
    // Opts in to receiving rows first and totals in a separate call; the pending marker in the log
    // shows which results came without them.
    bool takesTotalsLater() const override { return true; }
    void onTotalsFromLocal(QString keyword, BillListFigures totals) override
    {
        log << QStringLiteral("totals %1 %2").arg(keyword).arg(totals.count);
    }
};

// Pages and totals, each held until the test lets its gate through. The
// page names its keyword in the condition the totals read receives.
struct GatedPages {
    GatedQuery rows;
    // A second gate per keyword, apart from the one for the rows, so a test can stop a search
    // between its two stages.
    std::map<QString, std::shared_ptr<QTimer>> totalsGates;

    void add(const QString &key, int size)
    {
        rows.add(key, size);
        auto t = std::make_shared<QTimer>();
        t->setSingleShot(true);
        t->start(3600 * 1000);
        totalsGates[key] = t;
    }
    QCoro::Task<BillMatchedSlice> page(BillSearchQuery q)
    {
        // Read before the query is moved into the rows coroutine, since the key is needed again
        // after the wait.
        const QString key = q.keyword.value_or(QString());
        BillMatchedSlice matched;
        QList<Bill> bills = co_await rows(std::move(q));
        matched.slice.bills = std::move(bills);
        matched.slice.totalsLater = true;
        matched.slice.next.where = key;
        co_return matched;
    }
    QCoro::Task<BillSearchSlice> totals(BillSearchRowsQuery of)
    {
        auto gate = totalsGates.at(of.where);
        co_await *gate;
        BillSearchSlice sums;
        // Ten times the row count, so a total cannot be mistaken for the number of rows: size 1
        // gives 10.
        sums.plainSums[Bill::Spend].count = rows.sizes.at(of.where) * 10;
        co_return sums;
    }
};

} // namespace

TEST(SearchPresenter, RowsShowBeforeTheTotalsAndALateOlderTotalsChangesNothing)
{
    RowsFirstView view;
    SearchPresenterImpl presenter(&view);
    auto gated = std::make_shared<GatedPages>();
    gated->add(QStringLiteral("old"), 3);
    gated->add(QStringLiteral("new"), 1);
    presenter.setPageQuery(
        [gated](BillSearchQuery q, BillSearchNarrowing, int) { return gated->page(std::move(q)); });
    presenter.setTotalsQuery([gated](BillSearchRowsQuery of) { return gated->totals(std::move(of)); });

    auto older = presenter.searchFromLocal(withKeyword("old", false));
    gated->rows.gates.at(QStringLiteral("old"))->start(0);
    // Pumps events instead of awaiting the task, which cannot finish while its totals gate is
    // closed.
    ASSERT_TRUE(pumpUntil([&] { return !view.log.isEmpty(); }));
    EXPECT_EQ(view.log, QStringList { QStringLiteral("rows old 3 pending") })
        << "the rows come while their totals are still held";

    // Starts while the older search is suspended between its rows and its totals, the moment at
    // which it becomes outdated.
    auto newer = presenter.searchFromLocal(withKeyword("new", false));
    gated->rows.gates.at(QStringLiteral("new"))->start(0);
    ASSERT_TRUE(pumpUntil([&] { return view.log.size() == 2; }));
    // The older search's totals arrive after the newer rows: dropped.
    gated->totalsGates.at(QStringLiteral("old"))->start(0);
    // Awaiting the older task to its end proves its totals were processed, not merely still on the
    // way, before the newer totals are released.
    awaitTask(std::move(older));
    gated->totalsGates.at(QStringLiteral("new"))->start(0);
    awaitTask(std::move(newer));
    // No "totals old 30" entry appears, although the older totals query did return that count.
    EXPECT_EQ(view.log,
        (QStringList { QStringLiteral("rows old 3 pending"), QStringLiteral("rows new 1 pending"),
            QStringLiteral("totals new 10") }));
}
