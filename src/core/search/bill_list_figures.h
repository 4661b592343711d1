#pragma once

#include "bean/billlist/stat_set.h"
#include "database/bill_search_slice.h"

#include <QDate>
#include <QHash>
#include <QMap>

class BillListCore;
class RangeBillListMonth;

// What a summary of found bills shows: how many there are, how many of each
// type, and their amounts. A list gives them for the bills it holds; a
// search read a page at a time gives them for the whole result.
struct BillListFigures {
    qsizetype count = 0;
    StatSet statSet;
    QMap<int, int> typeCounts;

    static BillListFigures of(const BillListCore &list);
    // Adds another part of the same result.
    void add(const BillListFigures &part);
};

namespace search_figures {
// The figures of plain rows (see the table's search by pages) from their
// sums per type: what a list would add for each of them.
BillListFigures ofPlainRows(const BillTypeSums &sums);
// The figures of each month group of a list, by the month's first day.
QHash<QDate, StatSet> monthsOf(const RangeBillListMonth &list);
} // namespace search_figures
