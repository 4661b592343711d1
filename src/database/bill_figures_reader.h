#pragma once

#include "common/records/bill.h"
#include "database/bill_query.h"

#include <QHash>
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class SqlConnection;

// The bills of the books in the range, newest first, in slices of a few
// thousand, as BillDao::listByTime gives them with their categories and
// sub-bills but only with the fields figures read (id, book, time, pack id,
// type, status, money, category, extra, user, user name, images); no slice is
// kept. False when a row needs the whole reader's conversions (what `each`
// saw is then to be dropped).
bool forEachBillFiguresSlice(SqlConnection &c, const QString &userId, const QList<qint64> &bookIds,
    BillTimeRange range, const std::function<void(const QList<Bill> &)> &each);

// One row of a period as its figures need it, read straight from the book
// and time index without making a bill.
struct BillFiguresRow {
    qint64 id = 0;
    qint64 time = 0;
    qint64 packId = -1;
    qint64 cateid = 0;
    double money = 0;
    int type = 0;
    int user = 0; // index into BillFiguresRows::texts
    int userName = -1; // index into texts; -1: none
    bool packNull = false;
    bool hasCateid = false;
    // Its figures need more than its type and amount (a currency, refunds,
    // a reimbursement, a fee, a flag, images): the whole bill is in `rich`.
    bool rich = false;
    CowBox<BillExtra> extra;
};

struct BillFiguresRows {
    // In the order listByTime gives the bills; a deque, as rows arrive
    // oldest first and several books' rows are merged.
    std::deque<BillFiguresRow> rows;
    QList<QString> texts; // user ids and names, each once
    QHash<qint64, CowBox<Category>> categories; // of the rows' category ids; empty: no readable row
    QHash<qint64, Bill> rich; // the rich rows as whole bills with their sub-bills, by id
};

// The period's rows with the categories of the plain ones and the rich ones
// read whole. False when a row needs the whole reader's conversions.
bool readBillFiguresRows(SqlConnection &c, const QString &userId, const QList<qint64> &bookIds,
    BillTimeRange range, BillFiguresRows &out);

// The same read, kept: while neither this connection nor another wrote to
// the file since, the rows read last for the same books and range are given
// again (the statistics page reads its period and the one before on every
// refresh). Empty when a row needs the whole reader's conversions.
std::shared_ptr<const BillFiguresRows> keptBillFiguresRows(
    SqlConnection &c, const QString &userId, const QList<qint64> &bookIds, BillTimeRange range);
// Benchmarks of a first load: the kept reads are dropped.
void dropKeptBillFiguresRows();
