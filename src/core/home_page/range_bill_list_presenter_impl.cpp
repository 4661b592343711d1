/*
 * Loads a period's bills for a view and asks the home-screen panels to refresh. loadData wraps
 * _loadFromDB, which queries, checks with the guard that the result is still wanted, builds the
 * grouped list and hands it to the view.
 */
#include "core/home_page/range_bill_list_presenter_impl.h"

#include "account/account_manager.h"
#include "bean/book_config.h"
#include "book/book_manager.h"
#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "widgetkit/widget_kit_helper.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcRangeLoad, "dovane.home.range", QtInfoMsg)

QCoro::Task<Result<std::shared_ptr<HomePageDataList>>> RangeBillListPresenterImpl::_loadFromDB(
    DateFilter period)
{
    // The presenter may be destroyed while the query is awaited, so no member may be touched
    // afterwards until this pointer has been checked.
    QPointer self = this;
    // Number, user and book are fixed before the await, so mayShow compares the state at the
    // request with the state at arrival.
    const int seq = _guard.start();
    const QString userId = AccountManager::instance().getLoginUserId();
    const Book book = BookManager::instance().currentBook();
    const qint64 requestBookId = book.bookId;
    Result<QList<Bill>> bills = co_await tableResult(queryPeriodBills(userId, book, period));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!bills)
        co_return bills.failure();
    if (!_guard.mayShow(seq, requestBookId, lcRangeLoad())) {
        // A dropped load counts as a success with an empty list, so loadData reports no failure
        // for it, and the view is not called.
        co_return std::make_shared<HomePageDataList>(period);
    }
    qCDebug(lcRangeLoad).noquote() << QStringLiteral("主界面 加载缓存 %1  当前月份 %2 %3")
                                          .arg(bills.value().size())
                                          .arg(period.getKey(), period.getValue());
    auto list = buildPeriodList(std::move(bills).value(), period);
    if (_view)
        _view->onGetData(list);
    co_return list;
}

QCoro::Task<Result<std::monostate>> RangeBillListPresenterImpl::loadData(DateFilter period)
{
    auto r = co_await _loadFromDB(std::move(period));
    if (!r)
        co_return r.failure();
    co_return Result<std::monostate>(std::monostate {});
}

void RangeBillListPresenterImpl::refreshWidget(const DateFilter &period, bool force)
{
    if (!force) {
        const auto bounds
            = BookConfig::getTimeRangeByDateFilter(period, BookManager::instance().currentBook().config);
        // The bounds are in seconds, hence the division. The end is exclusive here: a now equal to
        // bounds[1] asks for no refresh.
        const qint64 now = nowMs() / 1000;
        if (now < bounds[0] || now >= bounds[1])
            return;
    }
    if (_refresher)
        _refresher();
    else
        fireAndForget(WidgetKitHelper::refreshWidgetKit(), "refreshWidgetKit");
}
