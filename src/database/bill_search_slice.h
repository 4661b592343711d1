#pragma once

#include "common/records/bill.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

// The inputs and answers of the search read a page at a time: the rows on
// screen are read whole, the totals of the whole result are summed by the
// table wherever a row's figures follow from its type and amount alone.

// Narrowing the table applies exactly, by ids.
struct BillSearchNarrowing {
    std::optional<QList<qint64>> categoryIds; // none: every category
    QList<QString> memberIds; // empty: every user
};

// Rows of one bill type whose figures are their amount and nothing else.
struct BillTypeSum {
    qint64 count = 0;
    double positive = 0; // the amounts above 0
    double total = 0; // every amount
};
using BillTypeSums = QMap<int, BillTypeSum>;

// A keyword's match in each book, kept for the totals read later.
struct BillSearchKeywordBooks;

// Where the rows after the ones read so far start.
struct BillSearchRowsQuery {
    // The whole result's condition, and the same for each book alone (each
    // book's rows come in order from its index).
    QString where;
    QVariantList args;
    QList<QPair<QString, QVariantList>> books;
    // With a keyword: each book's condition without it, whose rich rows
    // tell the plain ones apart (empty: the plain mark does).
    QList<QPair<QString, QVariantList>> richOf;
    // Each book's condition for the whole result's totals, when its rows are
    // better found by id than in order (empty: `books`).
    QList<QPair<QString, QVariantList>> sums;
    // When `sums` is left for the totals to find: the keyword's match in
    // each book, as the rows were read with it (the first page needs none).
    std::shared_ptr<const BillSearchKeywordBooks> sumsLater;
    bool newestFirst = true;
    // The sort key of the last row read, as the table holds it (a missing
    // time or pack id sorts below every value).
    bool started = false;
    std::optional<qint64> time;
    std::optional<qint64> packId;
    qint64 id = 0;
    // Local months (their first day) whose sums were read already.
    QSet<QDate> knownMonths;
    // Each new month's rich rows are read with its plain sums, so a page's
    // month figures do not wait for the whole result's rich rows.
    bool richByMonth = false;
};

struct BillSearchSlice {
    // In display order, with categories, tags and sub-bills.
    QList<Bill> bills;
    // First read only: the sums of the plain rows of the whole result, and
    // every other row of it with its sub-bills (categories not loaded).
    BillTypeSums plainSums;
    QList<Bill> richBills;
    // The plain sums of each month of `bills` that was not known before
    // (an empty entry for a month without plain rows).
    QHash<QDate, BillTypeSums> plainMonthSums;
    // With `next.richByMonth`: the rich rows of each of those months, with
    // their sub-bills (categories not loaded).
    QHash<QDate, QList<Bill>> richMonthBills;
    // First read only: the whole result's figures were not read; they come
    // from a read of their own over `next`.
    bool totalsLater = false;
    // First read only: the months of `bills` whose figures were not read
    // either (none of them in `plainMonthSums`), in the order met; they too
    // come from a read of their own, and later reads leave them out.
    QList<QDate> monthsLater;
    BillSearchRowsQuery next;
    bool hasMore = false;
};

// The first day of the local month of a time: the key of the month groups.
QDate billMonthKey(qint64 time);
