#pragma once

#include "bean/billlist/stat_set.h"
#include "common/records/bill.h"
#include "database/bill_query.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class BillListCore;

// The figures of a period without its bills: the totals of each local day
// as the home's day list sums them, newest first, and of the whole period.
struct PeriodDaySums {
    struct Day {
        qint64 time; // the day group's time: its newest bill's
        StatSet statSet;
    };
    std::vector<Day> days;
    StatSet total;
    qint64 bills = 0;
    // Every amount is whole cents, so the sums do not depend on how they
    // were grouped: false means only a walk over all bills at once gives
    // the list's own figures.
    bool exact = true;

    // The figures of a day list holding the whole period.
    static PeriodDaySums of(const BillListCore &dayList);
};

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

    using Sums = std::shared_ptr<const PeriodDaySums>;
    // Body side: how many bills the period holds (the index alone).
    static qint64 countOn(SqlConnection &c, const QString &userId, qint64 bookId, BillTimeRange range);
    // Body side: the period's bills older than `before` (a time; the whole
    // period when past its end), newest first: at least `count` of them and
    // every other bill of the last local day among them, so each day is
    // whole. Kept nowhere.
    static QList<Bill> daysBeforeOn(SqlConnection &c, const QString &userId, qint64 bookId,
        BillTimeRange range, qint64 before, int count);
    // Body side: the period's figures: the table sums its plain bills by
    // day, the others are read a few thousand at a time, so the bills are
    // never held all at once. Answered again from the last ones while
    // nothing was written to the file; after this connection's writes only
    // the days they touched are summed again.
    static Sums sumsOn(SqlConnection &c, const QString &userId, qint64 bookId, BillTimeRange range);
    // Body side, inside a write of many bills at once (a book's), which
    // would pay a logged change each: the change log's triggers go, and the
    // next read makes the log anew and reads every kept period again, as
    // after any write too large to patch. Rolled back with the write.
    static void setChangeLogAsideOn(SqlConnection &c);
    // How many times `sumsOn` summed the whole period, and summed only the
    // days written since (tests).
    static int sumReads();
    static int sumPatches();
    // How many times `readOn` read the file (tests).
    static int fileReads();
};
