#pragma once

#include "bean/bill.h"
#include "bean/billlist/home_page_data_list.h"
#include "bean/book.h"
#include "bean/filter/date_filter.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <memory>

// The one query of the displayed period: the book's bills within the
// period's bounds under the book's range setting, not deleted, newest first,
// each with its category and the category's parent.
QCoro::Task<QList<Bill>> queryPeriodBills(QString userId, Book book, DateFilter period);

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
