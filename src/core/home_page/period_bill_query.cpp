#include "core/home_page/period_bill_query.h"

#include "bean/book_config.h"
#include "book/book_manager.h"
#include "database/bill_dao.h"

QCoro::Task<QList<Bill>> queryPeriodBills(QString userId, Book book, DateFilter period)
{
    const auto bounds = BookConfig::getTimeRangeByDateFilter(period, book.config);
    const BillTimeRange range { bounds[0], bounds[1] };
    const QList<qint64> books { book.bookId };
    ListByTimeOptions options;
    options.loadParentCategory = true;
    BillDao dao;
    co_return co_await dao.listByTime(std::move(userId), books, range, std::move(options));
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
