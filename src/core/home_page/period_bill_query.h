#pragma once

#include "bean/billlist/home_page_data_list.h"
#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "common/records/bill.h"
#include "database/period_bill_cache.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <memory>

// The bounds of a period under the book's range setting.
BillTimeRange periodRange(const Book &book, const DateFilter &period);

// The one query of the displayed period: the book's bills within the
// period's bounds under the book's range setting, not deleted, newest first,
// each with its category and the category's parent. Every panel reading the
// period shares one read while nothing is written.
QCoro::Task<PeriodBillCache::Bills> queryPeriodBillsShared(QString userId, Book book, DateFilter period);
QCoro::Task<QList<Bill>> queryPeriodBills(QString userId, Book book, DateFilter period);
// The start of the same query for the first screen of the list: its first
// `count` bills and every other bill of the last local day among them, so
// every day it holds is whole; or the whole period when it has been read
// already and nothing was written since.
struct PeriodFirstDays {
    QList<Bill> bills;
    PeriodBillCache::Bills whole; // set instead of `bills` when held
};
QCoro::Task<PeriodFirstDays> queryPeriodFirstDays(QString userId, Book book, DateFilter period, int count);

// The whole read of the period, or for a period of more than `pagedAbove`
// bills its figures and, unless `firstRows` is 0, its first days (as
// queryPeriodFirstDays gives them), so
// its bills are never all held; a period whose amounts need the walk over
// all its bills at once (see PeriodDaySums::exact) is read whole anyway.
struct PeriodRead {
    PeriodBillCache::Bills whole;
    PeriodBillCache::Sums sums; // set instead of `whole` for a large period
    QList<Bill> firstDays;
};
QCoro::Task<PeriodRead> queryPeriod(
    QString userId, Book book, DateFilter period, int firstRows, qint64 pagedAbove);
// The period's whole days older than `before`, at least `count` bills.
QCoro::Task<QList<Bill>> queryPeriodDaysBefore(
    QString userId, Book book, DateFilter period, qint64 before, int count);

// The grouped list of the period made from its bills.
std::shared_ptr<HomePageDataList> buildPeriodList(QList<Bill> bills, const DateFilter &period);

// Which load of the period may show its result: the latest one started, and
// only while the book it asked for is still the current book.
class PeriodLoadGuard {
public:
    // Starts a request and gives its number.
    int start() { return ++_counter; }
    bool isLatest(int seq) const { return seq == _counter; }
    int counter() const { return _counter; }
    // Whether load `seq` of book `requestBookId` may show its result: the
    // latest load, of the book that is still current. A stale one is logged
    // to `log` and dropped.
    bool mayShow(int seq, qint64 requestBookId, const QLoggingCategory &log) const;

private:
    int _counter = 0;
};
