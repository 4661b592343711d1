#pragma once

#include "common/records/bill.h"
#include "core/presenter/presenter.h"
#include "core/search/bill_list_figures.h"
#include "core/search/search_criteria.h"
#include "database/bill_search_matches.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One read of a search: some of its rows, with the figures of the whole
// result and of every month those rows fall in.
struct SearchResult {
    BillListFigures totals; // of every bill found
    QList<Bill> bills; // the rows of this read, in display order
    QHash<QDate, StatSet> monthStats; // whole months, by their first day
    bool hasMore = false;
    // The totals are read after these rows and come by `onTotalsFromLocal`.
    bool totalsPending = false;
    // Months of these rows whose figures are read after them, not in
    // `monthStats`; they come by `onMonthsFromLocal`, before the totals.
    QSet<QDate> monthsPending;
};

// What the search page shows of a search.
class SearchView {
public:
    virtual ~SearchView() = default;
    // The first rows of the search started with `keyword`.
    virtual void onGetListFromLocal(QString keyword, SearchResult result) = 0;
    // The next rows of that search, to append.
    virtual void onMoreFromLocal(QString keyword, SearchResult more) = 0;
    // The local query failed; the message is the table error's text.
    virtual void onSearchFailed(QString keyword, QString message) = 0;
    // A view that shows the first rows before the whole result's totals:
    // wherever the table can read them apart, the rows come first with
    // `totalsPending`, then the totals of the same search.
    virtual bool takesTotalsLater() const { return false; }
    virtual void onTotalsFromLocal(QString keyword, BillListFigures totals)
    {
        Q_UNUSED(keyword);
        Q_UNUSED(totals);
    }
    // Such a view's first rows may name months in `monthsPending`: their
    // whole figures, read after the rows.
    virtual void onMonthsFromLocal(QString keyword, QHash<QDate, StatSet> months)
    {
        Q_UNUSED(keyword);
        Q_UNUSED(months);
    }
};

// Runs one local search with every criterion and hands its rows over a page
// at a time. A search the table decides by itself is summed by the table and
// read a page at a time; with a keyword the table matches the keyword's
// candidates once and keeps the matches' order and amounts. One with tags,
// flags or the count switches is matched in memory once and handed over a
// page at a time.
// Searches may overlap (an event's reload while a filter change's search
// runs); only the latest one started reports, so an older search that
// finishes last never replaces a newer result, and its pages stop with it.
class SearchPresenterImpl : public Presenter {
public:
    using Query = std::function<QCoro::Task<QList<Bill>>(BillSearchQuery)>;
    using MatchQuery
        = std::function<QCoro::Task<BillMatchedSlice>(BillSearchQuery, BillSearchNarrowing, int)>;
    static constexpr int kPageRows = 100;
    static constexpr int kRestPageRows = 1000;

    explicit SearchPresenterImpl(SearchView *view, QObject *parent = nullptr);

    // `atLeast`: the first read holds at least that many rows (a reload keeps
    // what was shown).
    QCoro::Task<> searchFromLocal(SearchCriteria criteria, int atLeast = 0);
    // The next page of the latest search; nothing when it has no more or a
    // page is being read.
    QCoro::Task<> loadMore(int rows = 0);
    // Every row the latest search has not handed over yet, a large page at a
    // time. When a page is being read it returns at once; the rest follows
    // that page.
    QCoro::Task<> loadRest();
    bool hasMore() const { return _cursor && _cursor->hasMore; }
    bool loadingMore() const { return _loadingMore; }

    // The in-memory search's query; tests put a slower or failing one in
    // its place.
    void setQuery(Query query) { _query = std::move(query); }
    // The same for the table's first read of a keyword search.
    void setMatchQuery(MatchQuery query) { _matchQuery = std::move(query); }
    // For a view that takes the totals later: the first page's read and
    // the totals' read.
    using TotalsQuery = std::function<QCoro::Task<BillSearchSlice>(BillSearchRowsQuery)>;
    void setPageQuery(MatchQuery query) { _pageQuery = std::move(query); }
    void setTotalsQuery(TotalsQuery query) { _totalsQuery = std::move(query); }
    // And the read of the months the first page names.
    using MonthsQuery = std::function<QCoro::Task<BillSearchSlice>(BillSearchRowsQuery, QList<QDate>)>;
    void setMonthsQuery(MonthsQuery query) { _monthsQuery = std::move(query); }
    void setPageRows(int rows) { _pageRows = rows; }
    int pageRows() const { return _pageRows; }
    quint64 lastRequest() const { return _request; }

    // True when the table decides every criterion of the search.
    static bool tableDecides(const SearchCriteria &criteria);

private:
    struct Cursor {
        QString keyword;
        bool hasMore = false;
        // The in-memory search: every match in display order.
        std::shared_ptr<const QList<Bill>> held;
        std::shared_ptr<const QHash<QDate, StatSet>> heldMonths;
        qsizetype next = 0;
        // The table's search: where to read on (by keys, or among the
        // keyword's matches), and the rich rows' months.
        std::optional<BillSearchRowsQuery> table;
        std::optional<BillSearchMatches> matches;
        QHash<QDate, StatSet> richMonths;
    };

    // Whether a read that landed is still this search's and gave its value;
    // a failed one is reported to the view. Asked only while this lives.
    template<typename T> bool landed(quint64 request, const QString &keyword, const Result<T> &read)
    {
        if (request != _request || !_view)
            return false;
        if (!read.ok()) {
            _view->onSearchFailed(keyword, read.failure().message);
            return false;
        }
        return true;
    }

    QCoro::Task<> searchInTable(SearchCriteria criteria, int rows, quint64 request);
    QCoro::Task<> searchPageFirst(SearchCriteria criteria, BillSearchQuery query,
        BillSearchNarrowing narrowing, int rows, quint64 request);
    // The first read's rows and whole figures; the rich rows' months into the cursor.
    static SearchResult firstTableRows(BillSearchSlice slice, bool newestFirst, Cursor &cursor);
    SearchResult nextTableRows(BillSearchSlice slice) const;
    QCoro::Task<> searchInMemory(SearchCriteria criteria, int rows, quint64 request);
    SearchResult heldRows(Cursor &cursor, int rows) const;
    static QHash<QDate, StatSet> tableMonths(const BillSearchSlice &slice, const QHash<QDate, StatSet> &rich);

    SearchView *_view;
    Query _query;
    MatchQuery _matchQuery;
    MatchQuery _pageQuery;
    TotalsQuery _totalsQuery;
    MonthsQuery _monthsQuery;
    quint64 _request = 0;
    int _pageRows = kPageRows;
    std::optional<Cursor> _cursor;
    bool _loadingMore = false;
    bool _restWanted = false;
    quint64 _pagesHandedOver = 0;
};
