#include "core/home_page/home_page_data_loader.h"

#include "account/account_manager.h"
#include "bean/record_services.h"
#include "core/home_page/home_data_provider.h"
#include "core/startup/startup_mark.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcHomeLoad, "dovane.home.load")

QCoro::Task<Result<bool>> HomePageDataLoader::loadData(DateFilter period, Book book)
{
    QPointer self = this;
    const int seq = _guard.start();
    const qint64 requestBookId = book.bookId;
    const QString userId = AccountManager::instance().getLoginUserId();
    HomeDataProvider &provider = homeDataProvider();
    provider.beginLoad(period, requestBookId);
    if (!provider.complete()) {
        // Nothing of this period shows yet: its first days first.
        Result<PeriodFirstDays> first
            = co_await tableResult(queryPeriodFirstDays(userId, book, period, kFirstRows));
        if (!self)
            co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
        if (!first)
            co_return first.failure();
        if (!_guard.mayShow(seq, requestBookId, lcHomeLoad()))
            co_return false;
        if (first.value().whole) {
            co_return publish(std::move(first.value().whole), period, requestBookId);
        }
        if (!provider.complete())
            provider.setFirstDays(buildPeriodList(std::move(first.value().bills), period), requestBookId);
    }
    Result<PeriodBillCache::Bills> bills = co_await tableResult(queryPeriodBillsShared(userId, book, period));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!bills)
        co_return bills.failure();
    if (!_guard.mayShow(seq, requestBookId, lcHomeLoad())) {
        co_return false;
    }
    co_return publish(std::move(bills).value(), period, requestBookId);
}

bool HomePageDataLoader::publish(PeriodBillCache::Bills bills, const DateFilter &period, qint64 bookId)
{
    HomeDataProvider &provider = homeDataProvider();
    const QString currency = recordBaseCurrency();
    // The very rows shown already, read while nothing was written: the
    // list and the panels keep what they show.
    if (bills == _published && currency == _publishedCurrency && provider.complete()
        && provider.holds(period, bookId)) {
        return true;
    }
    _published = bills;
    _publishedCurrency = currency;
    qCDebug(lcHomeLoad).noquote() << QStringLiteral("主界面 加载 period=%1 %2 bookId=%3 bills=%4")
                                         .arg(period.getKey(), period.getValue())
                                         .arg(bookId)
                                         .arg(bills->size());
    provider.set(buildPeriodList(*bills, period), bookId);
    StartupMark::markOnce("home_period_loaded");
    return true;
}
