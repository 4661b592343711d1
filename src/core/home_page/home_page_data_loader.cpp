#include "core/home_page/home_page_data_loader.h"

#include "account/account_manager.h"
#include "core/home_page/home_data_provider.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcHomeLoad, "dovane.home.load")

QCoro::Task<Result<bool>> HomePageDataLoader::loadData(DateFilter period, Book book)
{
    QPointer self = this;
    const int seq = _guard.start();
    const qint64 requestBookId = book.bookId;
    const QString userId = AccountManager::instance().getLoginUserId();
    Result<QList<Bill>> bills = co_await tableResult(queryPeriodBills(userId, std::move(book), period));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!bills)
        co_return bills.failure();
    if (!_guard.mayShow(seq, requestBookId, lcHomeLoad())) {
        co_return false;
    }
    homeDataProvider().set(buildPeriodList(std::move(bills).value(), period));
    co_return true;
}
