#pragma once

#include "database/bill_query.h"
#include "database/bill_search_slice.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

class SqlConnection;

// The table's search with a keyword, a page at a time. The keyword's
// candidate rows are read and matched once, exactly as the whole search
// matches them; the matches' order and the amounts of the plain ones are
// kept, the rich ones are read whole for the totals, and the rows on screen
// are read whole a page at a time.

// A bill the keyword matched: its place in the order, and its figures when
// its row is plain.
struct BillSearchMatch {
    qint64 id = 0;
    qint64 time = 0;
    qint64 packId = -1;
    int type = 0;
    double money = 0;
    bool plain = false;
};

// Every match of a search in display order, and where its next page starts.
struct BillSearchMatches {
    std::shared_ptr<const std::vector<BillSearchMatch>> rows;
    bool newestFirst = true;
    qsizetype position = 0;
    // Local months (their first day) whose sums were handed over already.
    QSet<QDate> knownMonths;
    // A keyword the table's condition decides alone: its matches are read
    // a page at a time by their keys, as a search without keyword is, and
    // `rows` stays empty.
    std::optional<BillSearchRowsQuery> table;
    bool tableHasMore = false;

    bool hasMore() const { return table ? tableHasMore : rows && position < qsizetype(rows->size()); }
};

// One read: rows and figures as the table's search by pages gives them
// (`slice.next` is not used), and where the next page starts.
struct BillMatchedSlice {
    BillSearchSlice slice;
    BillSearchMatches next;
};

namespace bill_search_matches {

// The first `rows` matches with the figures of every match; the search has
// a keyword and no tag or count condition.
QCoro::Task<BillMatchedSlice> firstRows(BillSearchQuery query, BillSearchNarrowing narrowing, int rows);
// The next matches after the ones `from` names, with the sums of their new months.
QCoro::Task<BillMatchedSlice> nextRows(BillSearchMatches from, int rows);

// The first `rows` rows without the whole result's figures wherever the
// table's condition decides the search (`slice.totalsLater`, and the first
// rows' months in `slice.monthsLater`; every later page's months come with
// their rich rows), else as `firstRows`. With or without
// keyword; no tag or count condition.
QCoro::Task<BillMatchedSlice> firstPage(BillSearchQuery query, BillSearchNarrowing narrowing, int rows);
// The whole result's figures of such a first page, from its `next`:
// `plainSums` and `richBills` alone.
QCoro::Task<BillSearchSlice> totals(BillSearchRowsQuery of);
// The figures of the months such a first page names in `slice.monthsLater`,
// from its `next`: `plainMonthSums` and `richMonthBills` alone.
QCoro::Task<BillSearchSlice> months(BillSearchRowsQuery of, QList<QDate> months);

// The bodies (database thread), beside the other search bodies of the bill table.
BillMatchedSlice _firstRows(SqlConnection &c, const BillSearchQuery &query,
    const BillSearchNarrowing &narrowing, const SearchContext &context, int rows);
BillMatchedSlice _firstPage(SqlConnection &c, const BillSearchQuery &query,
    const BillSearchNarrowing &narrowing, const SearchContext &context, int rows);
BillSearchSlice _totals(SqlConnection &c, const BillSearchRowsQuery &of);
BillSearchSlice _months(SqlConnection &c, const BillSearchRowsQuery &of, const QList<QDate> &months);
BillMatchedSlice _nextRows(SqlConnection &c, const BillSearchMatches &from, int rows);
// The candidate ids of an amount keyword in the book at `book` of the query
// when they come from the indexes; none when the book is scanned.
std::optional<QList<qint64>> _indexedCandidates(SqlConnection &c, const BillSearchQuery &query,
    const BillSearchNarrowing &narrowing, const SearchContext &context, qsizetype book);
// The same when they come from the remark index (a keyword matched in
// memory that is no amount).
std::optional<QList<qint64>> _remarkIndexCandidates(
    SqlConnection &c, const BillSearchQuery &query, const SearchContext &context, qsizetype book);

// The most candidates of a keyword in a book for the search to read them
// all and match them in memory (2,000); 0 sends every keyword the table
// decides the table's way. For tests of both ways.
void _setMostCandidatesMatchedInMemory(qint64 most);
// The most candidates of a keyword in a book read one by one instead of the
// book's scan (50,000). For tests of the ways between.
void _setMostCandidatesReadById(qint64 most);

} // namespace bill_search_matches
