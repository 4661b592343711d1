#pragma once

#include "bean/bill.h"
#include "database/bill_query.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>

// One book's bills of a period, not deleted, newest first, each with its
// category and the category's parent: the one read every panel of the home
// shares. A period asked for again while nothing has been written to the
// file since is answered from the list read before (the connection's count
// of changed rows tells), and so is a period inside one read before, so
// the list, the calendar, the budget card and the weekly entry read the
// rows once between them.
class PeriodBillCache {
public:
    using Bills = std::shared_ptr<const QList<Bill>>;

    // Whether a read from the file is kept for the next ones: the displayed
    // period is; a panel's other ranges (a year's budget) only take a
    // period held already and are not kept, so they hold no memory.
    enum class Keep { Kept, NotKept };

    // Called where the bills are needed, on the UI thread.
    static QCoro::Task<Bills> read(QString userId, qint64 bookId, BillTimeRange range, Keep keep);

    // Body side (database thread): the answer of `read`.
    static Bills readOn(
        SqlConnection &c, const QString &userId, qint64 bookId, BillTimeRange range, Keep keep);
    // Body side: the bills `readOn` would give without reading the file;
    // none when it would have to.
    static Bills peekOn(SqlConnection &c, const QString &userId, qint64 bookId, BillTimeRange range);
    // Body side: the first `count` bills of the period in the same order,
    // read on their own and kept nowhere.
    static QList<Bill> firstOn(
        SqlConnection &c, const QString &userId, qint64 bookId, BillTimeRange range, int count);
    // Body side: keeps `bills`, read just now as `readOn` reads them, as the
    // period's answer.
    static Bills keepOn(
        SqlConnection &c, const QString &userId, qint64 bookId, BillTimeRange range, QList<Bill> bills);
    // Body side: the period brought up to date from a kept read of it by
    // reading only the bills this connection changed since; none when
    // that cannot be told (another connection wrote, too many changed).
    static Bills patchOn(SqlConnection &c, const QString &userId, qint64 bookId, BillTimeRange range);
    // How many times `readOn` read the file (tests).
    static int fileReads();
};
