/*
 * Reads the bills of one book and period through PeriodBillCache, whole or in part, and groups
 * them into a list. Each query turns the period into time bounds first, then hands the database
 * one job that captures its inputs by value. The queries that can answer with a whole period look
 * for a held copy before they read. PeriodLoadGuard stands apart from the reads: a caller takes a
 * number before it awaits a query and asks mayShow afterwards.
 */
#include "core/home_page/period_bill_query.h"

#include "bean/book_config.h"
#include "book/book_manager.h"
#include "core/database/database.h"
#include "core/home_page/home_page_data_loader.h"
#include "database/bill_dao.h"
#include "database/period_bill_cache.h"

#include <QDateTime>

#include <limits>

BillTimeRange periodRange(const Book &book, const DateFilter &period)
{
    const auto bounds = BookConfig::getTimeRangeByDateFilter(period, book.config);
    return BillTimeRange { bounds[0], bounds[1] };
}

QCoro::Task<PeriodBillCache::Bills> queryPeriodBillsShared(QString userId, Book book, DateFilter period)
{
    const BillTimeRange range = periodRange(book, period);
    const qint64 bookId = book.bookId;
    // Taken before the job is handed over, so the job compares against one fixed limit.
    const qint64 keptUpTo = HomePageDataLoader::pagedAbove();
    return DBProvider::db().run<PeriodBillCache::Bills>([userId, bookId, range, keptUpTo](SqlConnection &c) {
        if (PeriodBillCache::Bills held = PeriodBillCache::peekOn(c, userId, bookId, range))
            return held;
        // A period the desktop home pages is not kept whole behind its back.
        const bool keep = PeriodBillCache::countOn(c, userId, bookId, range) <= keptUpTo;
        // The whole period is returned either way; the count only decides whether the cache holds
        // on to it. A period of exactly keptUpTo bills is still kept, one more is not.
        return PeriodBillCache::readOn(
            c, userId, bookId, range, keep ? PeriodBillCache::Keep::Kept : PeriodBillCache::Keep::NotKept);
    });
}

QCoro::Task<QList<Bill>> queryPeriodBills(QString userId, Book book, DateFilter period)
{
    // The shared result is dereferenced, so the caller gets a list of its own and the held one
    // stays as it is.
    const PeriodBillCache::Bills bills = co_await queryPeriodBillsShared(std::move(userId), book, period);
    co_return *bills;
}

QCoro::Task<PeriodFirstDays> queryPeriodFirstDays(QString userId, Book book, DateFilter period, int count)
{
    const BillTimeRange range = periodRange(book, period);
    const qint64 bookId = book.bookId;
    return DBProvider::db().run<PeriodFirstDays>([userId, bookId, range, count](SqlConnection &c) {
        PeriodFirstDays out;
        out.whole = PeriodBillCache::peekOn(c, userId, bookId, range);
        if (out.whole)
            return out;
        // Needs a count of at least 1, since the last bill is taken below once the size check has
        // passed.
        out.bills = PeriodBillCache::firstOn(c, userId, bookId, range, count);
        // Fewer bills than asked for means the period has run out: 30 found for a count of 50 are
        // all there are. They move into the cache, and the moved-from list is cleared so that only
        // one of the two fields is filled. Exactly 50 found may have more behind them and goes on
        // below.
        if (out.bills.size() < count) {
            // The whole period, as it happens.
            out.whole = PeriodBillCache::keepOn(c, userId, bookId, range, std::move(out.bills));
            out.bills.clear();
            return out;
        }
        // Completes the last day: a day's header sums the whole day.
        const qint64 dayStart = QDateTime::fromSecsSinceEpoch(out.bills.constLast().time)
                                    .date()
                                    .startOfDay()
                                    .toSecsSinceEpoch();
        // Reads again from local midnight of the oldest bill found, replacing the first result,
        // with no limit on the count. If that bill is from 15:00 on the 3rd, everything from 00:00
        // on the 3rd to the period's end comes back. The max keeps the read inside a period that
        // starts later than midnight.
        out.bills = PeriodBillCache::firstOn(c, userId, bookId,
            BillTimeRange { std::max(range.start, dayStart), range.end }, std::numeric_limits<int>::max());
        return out;
    });
}

QCoro::Task<PeriodRead> queryPeriod(
    QString userId, Book book, DateFilter period, int firstRows, qint64 pagedAbove)
{
    const BillTimeRange range = periodRange(book, period);
    const qint64 bookId = book.bookId;
    return DBProvider::db().run<PeriodRead>([userId, bookId, range, firstRows, pagedAbove](SqlConnection &c) {
        PeriodRead out;
        out.whole = PeriodBillCache::peekOn(c, userId, bookId, range);
        if (out.whole)
            return out;
        // Counting comes before any reading, so a large period is recognised without loading its
        // bills.
        if (PeriodBillCache::countOn(c, userId, bookId, range) > pagedAbove) {
            out.sums = PeriodBillCache::sumsOn(c, userId, bookId, range);
            if (out.sums->exact) {
                // The bound is exclusive, so range.end + 1 lets a bill stamped exactly at the
                // period's end count among the first days.
                if (firstRows > 0)
                    out.firstDays
                        = PeriodBillCache::daysBeforeOn(c, userId, bookId, range, range.end + 1, firstRows);
                return out;
            }
            // Inexact sums are dropped before falling through, because a caller tells the two
            // kinds of result apart by which field is set.
            out.sums.reset();
        }
        // Kept whatever its size, unlike in queryPeriodBillsShared, where the limit decides.
        out.whole = PeriodBillCache::readOn(c, userId, bookId, range, PeriodBillCache::Keep::Kept);
        return out;
    });
}

QCoro::Task<QList<Bill>> queryPeriodDaysBefore(
    QString userId, Book book, DateFilter period, qint64 before, int count)
{
    const BillTimeRange range = periodRange(book, period);
    const qint64 bookId = book.bookId;
    return DBProvider::db().run<QList<Bill>>([userId, bookId, range, before, count](SqlConnection &c) {
        return PeriodBillCache::daysBeforeOn(c, userId, bookId, range, before, count);
    });
}

std::shared_ptr<HomePageDataList> buildPeriodList(QList<Bill> bills, const DateFilter &period)
{
    auto list = std::make_shared<HomePageDataList>(period);
    // The query gives them newest first already; the list sorts again anyway.
    list->dayList->refresh(std::move(bills), true);
    return list;
}

bool PeriodLoadGuard::mayShow(int seq, qint64 requestBookId, const QLoggingCategory &log) const
{
    const qint64 currentBookId = BookManager::instance().getCurrentBookId();
    // Both tests are needed: the number catches an older load of the same book, the book id
    // catches a switch of books after which no new load has started. With loads 2 and 3 running, 2
    // is dropped even if it ends last.
    if (isLatest(seq) && requestBookId == currentBookId)
        return true;
    qCDebug(log).noquote() << QStringLiteral(
        "主界面 丢弃过期加载结果 seq=%1 latest=%2 requestBookId=%3 currentBookId=%4")
                                  .arg(seq)
                                  .arg(_counter)
                                  .arg(requestBookId)
                                  .arg(currentBookId);
    return false;
}
