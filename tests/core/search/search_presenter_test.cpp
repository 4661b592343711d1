#include "core/search/search_presenter_impl.h"

#include "support/await.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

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
    std::map<QString, int> sizes;
    QCoro::Task<QList<Bill>> operator()(BillSearchQuery q)
    {
        const QString key = q.keyword.value_or(QString());
        auto gate = gates.at(key);
        co_await *gate;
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
        QList<Bill> bills = co_await (*this)(std::move(q));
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
        t->start(3600 * 1000);
        gates[key] = t;
        sizes[key] = size;
    }
};

// Both ways of the presenter's search go through the gated query.
void useGated(SearchPresenterImpl &presenter, std::shared_ptr<GatedQuery> query)
{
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
        ASSERT_EQ(SearchPresenterImpl::tableDecides(withKeyword("new", inMemory)), !inMemory);

        auto older = presenter.searchFromLocal(withKeyword("old", inMemory));
        auto newer = presenter.searchFromLocal(withKeyword("new", inMemory));
        query->gates.at(QStringLiteral("new"))->start(0);
        awaitTask(std::move(newer));
        query->gates.at(QStringLiteral("old"))->start(0);
        awaitTask(std::move(older));
        EXPECT_EQ(view.shown, QStringList { QStringLiteral("new") })
            << "the older search finished last and is dropped";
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
    EXPECT_EQ(view.counts, QList<int> { 1 });
}
