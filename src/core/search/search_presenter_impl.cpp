/*
 * Runs bill searches for a view and hands the rows over in pages. Each search takes a new request
 * number and goes one of two ways: the table filters and sums it, or all candidates are read once
 * and narrowed in memory. The first rows leave a cursor in `_cursor`, and later pages read on from
 * there, so a search has to land before paging does anything. After a wait on a read, a coroutine
 * checks that the presenter still lives and that its request number is still the latest before it
 * touches the cursor or the view.
 */
#include "core/search/search_presenter_impl.h"

#include "bean/billlist/range_bill_list_month.h"
#include "core/session/session_context.h"
#include "database/bill_dao.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

namespace {
QCoro::Task<QList<Bill>> tableSearch(BillSearchQuery query)
{
    // Awaited inside a coroutine of its own, so the temporary BillDao lives until the search has
    // finished. The functions below only pass the callee's task on.
    co_return co_await BillDao().search(std::move(query));
}

QCoro::Task<BillMatchedSlice> tableMatches(BillSearchQuery query, BillSearchNarrowing narrowing, int rows)
{
    return bill_search_matches::firstRows(std::move(query), std::move(narrowing), rows);
}
QCoro::Task<BillMatchedSlice> tablePage(BillSearchQuery query, BillSearchNarrowing narrowing, int rows)
{
    return bill_search_matches::firstPage(std::move(query), std::move(narrowing), rows);
}

QCoro::Task<BillSearchSlice> tableTotals(BillSearchRowsQuery of)
{
    return bill_search_matches::totals(std::move(of));
}

QCoro::Task<BillSearchSlice> tableMonthFigures(BillSearchRowsQuery of, QList<QDate> months)
{
    return bill_search_matches::months(std::move(of), std::move(months));
}
} // namespace

SearchPresenterImpl::SearchPresenterImpl(SearchView *view, QObject *parent)
    : Presenter(parent)
    , _view(view)
    , _query(tableSearch)
    , _matchQuery(tableMatches)
    , _pageQuery(tablePage)
    , _totalsQuery(tableTotals)
    , _monthsQuery(tableMonthFigures)
{
}

// A filter object that is present but selects nothing counts as no filter: `flags()` of 0 or
// `hasFilter()` false still leaves the search to the table. Turning off `includeNotBudget` alone
// is enough to send it to memory.
bool SearchPresenterImpl::tableDecides(const SearchCriteria &c)
{
    const bool flags = c.billFlagFilter && c.billFlagFilter->flags() != 0;
    const bool tags = c.tagsFilter && c.tagsFilter->hasFilter();
    return !tags && !flags && !c.onlyNoTags && c.includeNotCount && c.includeNotBudget;
}

QCoro::Task<> SearchPresenterImpl::searchFromLocal(SearchCriteria criteria, int atLeast)
{
    // Raised before anything is awaited, so reads still under way for an older search fail their
    // check from here on. Without a cursor, `loadMore()` returns at once until the new first rows
    // land. `_loadingMore` is cleared here because an overtaken page read returns without clearing
    // it.
    const quint64 request = ++_request;
    _cursor.reset();
    _loadingMore = false;
    // With pages of 100, a reload that showed 250 rows reads 250 at first; `atLeast` 0 reads 100.
    const int rows = std::max(_pageRows, atLeast);
    if (tableDecides(criteria))
        co_await searchInTable(std::move(criteria), rows, request);
    else
        co_await searchInMemory(std::move(criteria), rows, request);
}

QCoro::Task<> SearchPresenterImpl::searchInTable(SearchCriteria criteria, int rows, quint64 request)
{
    // Turns null when the presenter is destroyed during a wait. It is tested before `landed()`,
    // which reads members.
    QPointer self = this;
    BillSearchQuery query
        = search_rules::toBillSearchQuery(criteria, SessionContext::instance().loginUserId());
    BillSearchNarrowing narrowing;
    // Without a filter, or with an empty one, `categoryIds` is left as constructed. Categories
    // that have no id are skipped.
    if (criteria.categoriesFilter && !criteria.categoriesFilter->isEmpty()) {
        QList<qint64> ids;
        for (const Category &cat : criteria.categoriesFilter->categories)
            if (cat.id)
                ids << *cat.id;
        narrowing.categoryIds = ids;
    }
    narrowing.memberIds = QList<QString>(criteria.memberIds.cbegin(), criteria.memberIds.cend());
    // Such a view takes this way with or without a keyword. The arguments are moved from here, so
    // nothing below may run afterwards.
    if (_view && _view->takesTotalsLater()) {
        co_await searchPageFirst(std::move(criteria), std::move(query), std::move(narrowing), rows, request);
        co_return;
    }
    Cursor cursor;
    cursor.keyword = criteria.keyword;
    SearchResult result;
    if (criteria.keyword.isEmpty()) {
        // Without a keyword the rows come straight from BillDao, so a query put in by
        // `setMatchQuery` is not used here.
        auto read = BillDao().searchFirstRows(std::move(query), std::move(narrowing), rows);
        Result<BillSearchSlice> found = co_await tableResult(std::move(read));
        if (!self || !landed(request, criteria.keyword, found))
            co_return;
        BillSearchSlice slice = std::move(found).value();
        // Taken out before the slice itself is moved into `firstTableRows`, which leaves `table`
        // and `matches` to its caller.
        cursor.table = std::move(slice.next);
        result = firstTableRows(std::move(slice), criteria.sortByTimeDesc, cursor);
    } else {
        auto read = _matchQuery(std::move(query), std::move(narrowing), rows);
        Result<BillMatchedSlice> found = co_await tableResult(std::move(read));
        if (!self || !landed(request, criteria.keyword, found))
            co_return;
        BillMatchedSlice matched = std::move(found).value();
        cursor.matches = std::move(matched.next);
        result = firstTableRows(std::move(matched.slice), criteria.sortByTimeDesc, cursor);
    }
    // Stored before the view is called, so a view that asks `hasMore()` or `loadMore()` inside the
    // callback meets the new cursor.
    _cursor = std::move(cursor);
    _view->onGetListFromLocal(criteria.keyword, std::move(result));
}

QCoro::Task<> SearchPresenterImpl::searchPageFirst(
    SearchCriteria criteria, BillSearchQuery query, BillSearchNarrowing narrowing, int rows, quint64 request)
{
    QPointer self = this;
    auto read = _pageQuery(std::move(query), std::move(narrowing), rows);
    Result<BillMatchedSlice> found = co_await tableResult(std::move(read));
    if (!self || !landed(request, criteria.keyword, found))
        co_return;
    BillMatchedSlice matched = std::move(found).value();
    // Copied now because the slice is moved away below, while the two later reads still need these
    // values.
    const bool pending = matched.slice.totalsLater;
    const BillSearchRowsQuery of = matched.slice.next;
    const QList<QDate> monthsLater = matched.slice.monthsLater;
    Cursor cursor;
    cursor.keyword = criteria.keyword;
    cursor.matches = std::move(matched.next);
    SearchResult result = firstTableRows(std::move(matched.slice), criteria.sortByTimeDesc, cursor);
    result.totalsPending = pending;
    // `firstTableRows` adds up whatever sums the slice carries. While the whole sums are still to
    // come, blank figures take their place, so the view gets no partial total.
    if (pending)
        result.totals = BillListFigures();
    _cursor = std::move(cursor);
    _view->onGetListFromLocal(criteria.keyword, std::move(result));
    // The months on screen first: their read is as short as the rows', the
    // whole result's may be far longer.
    if (!monthsLater.isEmpty()) {
        auto monthsRead = _monthsQuery(of, monthsLater);
        Result<BillSearchSlice> months = co_await tableResult(std::move(monthsRead));
        if (!self || !landed(request, criteria.keyword, months))
            co_return;
        // No rich months are passed, so the rich share can only come from the slice's own
        // `richMonthBills`.
        _view->onMonthsFromLocal(criteria.keyword, tableMonths(std::move(months).value(), {}));
    }
    if (!pending)
        co_return;
    // Its own read, after the rows: a newer search started meanwhile drops it.
    auto sumsRead = _totalsQuery(of);
    Result<BillSearchSlice> sums = co_await tableResult(std::move(sumsRead));
    if (!self || !landed(request, criteria.keyword, sums))
        co_return;
    BillSearchSlice whole = std::move(sums).value();
    // The same two parts as in `firstTableRows`: the table's sums of the plain rows, plus the rich
    // rows summed here.
    RangeBillListMonth rich(std::nullopt);
    rich.refresh(std::move(whole.richBills), criteria.sortByTimeDesc);
    BillListFigures totals = search_figures::ofPlainRows(whole.plainSums);
    totals.add(BillListFigures::of(rich));
    _view->onTotalsFromLocal(criteria.keyword, std::move(totals));
}

SearchResult SearchPresenterImpl::firstTableRows(BillSearchSlice slice, bool newestFirst, Cursor &cursor)
{
    // Rich rows are summed as any list sums them; plain rows come summed.
    RangeBillListMonth rich(std::nullopt);
    rich.refresh(std::move(slice.richBills), newestFirst);
    SearchResult result;
    result.totals = search_figures::ofPlainRows(slice.plainSums);
    result.totals.add(BillListFigures::of(rich));
    // Set before `tableMonths` reads it, and kept in the cursor because later pages combine their
    // months with the same rich figures.
    cursor.richMonths = search_figures::monthsOf(rich);
    result.monthStats = tableMonths(slice, cursor.richMonths);
    result.bills = std::move(slice.bills);
    result.hasMore = slice.hasMore;
    result.monthsPending = QSet<QDate>(slice.monthsLater.cbegin(), slice.monthsLater.cend());
    cursor.hasMore = slice.hasMore;
    return result;
}

// Reads `_cursor` unchecked, so the caller must have made sure that it is set.
SearchResult SearchPresenterImpl::nextTableRows(BillSearchSlice slice) const
{
    SearchResult more;
    more.totals = BillListFigures(); // unchanged: the first read's
    more.monthStats = tableMonths(slice, _cursor->richMonths);
    more.bills = std::move(slice.bills);
    more.hasMore = slice.hasMore;
    return more;
}

QHash<QDate, StatSet> SearchPresenterImpl::tableMonths(
    const BillSearchSlice &slice, const QHash<QDate, StatSet> &rich)
{
    // Months read with their own rich rows sum those.
    QHash<QDate, StatSet> own;
    // Only the figures by month leave this block, so the order given to `refresh` has no effect on
    // the result.
    if (!slice.richMonthBills.isEmpty()) {
        QList<Bill> bills;
        for (const QList<Bill> &month : slice.richMonthBills)
            bills.append(month);
        RangeBillListMonth list(std::nullopt);
        list.refresh(std::move(bills), true);
        own = search_figures::monthsOf(list);
    }
    const QHash<QDate, StatSet> &richOf = slice.richMonthBills.isEmpty() ? rich : own;
    QHash<QDate, StatSet> months;
    // The keys of `plainMonthSums` decide which months are answered. A month found only among the
    // rich figures gets no entry.
    for (auto it = slice.plainMonthSums.cbegin(); it != slice.plainMonthSums.cend(); ++it) {
        BillListFigures month = search_figures::ofPlainRows(it.value());
        if (const auto r = richOf.constFind(it.key()); r != richOf.cend())
            month.statSet.copy(*r);
        months.insert(it.key(), month.statSet);
    }
    return months;
}

QCoro::Task<> SearchPresenterImpl::searchInMemory(SearchCriteria criteria, int rows, quint64 request)
{
    QPointer self = this;
    BillSearchQuery query
        = search_rules::toBillSearchQuery(criteria, SessionContext::instance().loginUserId());
    // Read without a row limit: `narrow` may still drop bills, so neither a page's length nor the
    // totals are known before it has run.
    Result<QList<Bill>> found = co_await tableResult(_query(std::move(query)));
    if (!self || !landed(request, criteria.keyword, found))
        co_return;
    // The whole result as a list: its order, totals and months are those
    // the page shows; the page then receives it a part at a time.
    RangeBillListMonth all(std::nullopt);
    all.refresh(search_rules::narrow(std::move(found).value(), criteria), criteria.sortByTimeDesc);
    Cursor cursor;
    cursor.keyword = criteria.keyword;
    cursor.held = std::make_shared<const QList<Bill>>(all.bills());
    cursor.heldMonths = std::make_shared<const QHash<QDate, StatSet>>(search_figures::monthsOf(all));
    // Run on the local cursor before that is stored, so the stored one already stands past the
    // first page.
    SearchResult result = heldRows(cursor, rows);
    result.totals = BillListFigures::of(all);
    _cursor = std::move(cursor);
    _view->onGetListFromLocal(criteria.keyword, std::move(result));
}

// Cuts the next part out of the held list and moves the cursor on. With 250 rows and pages of 100,
// `next` goes from 0 to 100, 200 and 250; the third call gives 50 rows and `hasMore` false. An
// empty result gives no rows and `hasMore` false at once.
SearchResult SearchPresenterImpl::heldRows(Cursor &cursor, int rows) const
{
    SearchResult result;
    result.bills = cursor.held->mid(cursor.next, rows);
    cursor.next += result.bills.size();
    cursor.hasMore = cursor.next < cursor.held->size();
    result.hasMore = cursor.hasMore;
    // A month cut by a page end is sent with both pages, each time with the figures of the whole
    // month.
    for (const Bill &b : std::as_const(result.bills)) {
        const QDate month = billMonthKey(b.time);
        if (!result.monthStats.contains(month))
            result.monthStats.insert(month, cursor.heldMonths->value(month));
    }
    return result;
}

QCoro::Task<> SearchPresenterImpl::loadRest()
{
    QPointer self = this;
    const quint64 request = _request;
    // Each round either hands a page over or stops: a failed page ends it.
    while (self && request == _request && hasMore() && _view) {
        // Only leaves a note: `loadMore` starts the rest itself once the page under way has been
        // handed over.
        if (_loadingMore) {
            _restWanted = true;
            co_return;
        }
        // `loadMore` returns no value, so the counter shows whether it got anywhere. With the
        // default page size, 2500 remaining rows take three rounds of up to 1000.
        const quint64 before = _pagesHandedOver;
        co_await loadMore(std::max(_pageRows, kRestPageRows));
        if (!self || _pagesHandedOver == before)
            co_return;
    }
}

QCoro::Task<> SearchPresenterImpl::loadMore(int rows)
{
    if (!_cursor || !_cursor->hasMore || _loadingMore || !_view)
        co_return;
    if (rows <= 0)
        rows = _pageRows;
    const quint64 request = _request;
    // Held rows need no wait, so this way leaves `_loadingMore` alone.
    if (_cursor->held) {
        SearchResult more = heldRows(*_cursor, rows);
        ++_pagesHandedOver;
        _view->onMoreFromLocal(_cursor->keyword, std::move(more));
        co_return;
    }
    QPointer self = this;
    // Keeps a second call from reading at the same cursor position, which would append the same
    // rows twice.
    _loadingMore = true;
    std::optional<BillSearchSlice> slice;
    std::optional<BillSearchMatches> matches;
    QString failure;
    if (_cursor->matches) {
        auto read = bill_search_matches::nextRows(*_cursor->matches, rows);
        Result<BillMatchedSlice> found = co_await tableResult(std::move(read));
        if (found.ok()) {
            BillMatchedSlice matched = std::move(found).value();
            matches = std::move(matched.next);
            slice = std::move(matched.slice);
        } else {
            failure = found.failure().message;
        }
    } else {
        auto read = BillDao().searchNextRows(*_cursor->table, rows);
        Result<BillSearchSlice> found = co_await tableResult(std::move(read));
        if (found.ok())
            slice = std::move(found).value();
        else
            failure = found.failure().message;
    }
    // Returns without touching `_loadingMore`: `searchFromLocal` has cleared it, and by now it may
    // be set for a page of the newer search.
    if (!self || request != _request || !_cursor || !_view)
        co_return; // a newer search took over; its own pages follow
    _loadingMore = false;
    if (!slice) {
        // The rows shown stay; the next scroll to the end tries again.
        _restWanted = false;
        qWarning().noquote() << "搜索翻页失败" << failure;
        co_return;
    }
    // The cursor moves only after a read that succeeded, so a failed page can be asked for again.
    // It moves before the view is told, so a `loadMore()` from inside the callback reads the page
    // after this one.
    if (matches)
        _cursor->matches = std::move(matches);
    else
        _cursor->table = std::move(slice->next);
    _cursor->hasMore = slice->hasMore;
    SearchResult more = nextTableRows(std::move(*slice));
    ++_pagesHandedOver;
    _view->onMoreFromLocal(_cursor->keyword, std::move(more));
    // Picks up a `loadRest()` that came while this page was being read. `self` is tested again
    // because the view's callback ran in between.
    if (self && _restWanted) {
        _restWanted = false;
        co_await loadRest();
    }
}
