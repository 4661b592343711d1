/*
 * Loads a period's bills for a book and publishes them to the home data provider, in up to two
 * steps. When the provider holds nothing complete for the period, its first days are read and
 * shown, and then the whole period is read. The result goes out either as a full list or, for a
 * period too large to hold, as first days plus day figures. After each wait the load checks that
 * the loader still exists and that the guard still lets it show, so an overtaken load ends with
 * false and publishes nothing.
 */
#include "core/home_page/home_page_data_loader.h"

#include "account/account_manager.h"
#include "common/records/record_services.h"
#include "core/home_page/home_data_provider.h"
#include "core/startup/startup_mark.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcHomeLoad, "dovane.home.load", QtInfoMsg)

namespace {
qint64 g_pagedAbove = HomePageDataLoader::kPagedAbove;
} // namespace

void HomePageDataLoader::setPagedAboveForTest(qint64 bills)
{
    g_pagedAbove = bills;
}

qint64 HomePageDataLoader::pagedAbove()
{
    return g_pagedAbove;
}

QCoro::Task<Result<bool>> HomePageDataLoader::loadData(DateFilter period, Book book)
{
    // The loader may be destroyed while a query is awaited; self then turns null, and no member
    // may be touched after that.
    QPointer self = this;
    const int seq = _guard.start();
    const qint64 requestBookId = book.bookId;
    const QString userId = AccountManager::instance().getLoginUserId();
    HomeDataProvider &provider = homeDataProvider();
    // Must come before the complete check below, as it makes the provider incomplete when another
    // period or book is showing.
    provider.beginLoad(period, requestBookId);
    // A period found whole among its first rows is kept whole: never one
    // that is to be paged.
    const int firstRows = int(std::min<qint64>(kFirstRows, pagedAbove()));
    // The first days shown by this load: a paged period keeps them.
    std::shared_ptr<HomePageDataList> firstDays;
    if (!provider.complete()) {
        // Nothing of this period shows yet: its first days first.
        Result<PeriodFirstDays> first
            = co_await tableResult(queryPeriodFirstDays(userId, book, period, firstRows));
        if (!self)
            co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
        if (!first)
            co_return first.failure();
        if (!_guard.mayShow(seq, requestBookId, lcHomeLoad()))
            co_return false;
        // The first read already found the entire period, so the second query is spared.
        if (first.value().whole) {
            co_return publish(std::move(first.value().whole), period, requestBookId);
        }
        // Asked again because the provider may have been completed during the wait; first days
        // must not replace a whole period.
        if (!provider.complete()) {
            firstDays = buildPeriodList(std::move(first.value().bills), period);
            provider.setFirstDays(firstDays, requestBookId);
        }
    }
    // Asks for no first rows when they are already on screen; publishPaged then reuses that list.
    Result<PeriodRead> read
        = co_await tableResult(queryPeriod(userId, book, period, firstDays ? 0 : firstRows, pagedAbove()));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!read)
        co_return read.failure();
    if (!_guard.mayShow(seq, requestBookId, lcHomeLoad())) {
        co_return false;
    }
    // Day sums are present just for a paged period, so they decide which way the result is
    // published.
    if (read.value().sums)
        co_return publishPaged(std::move(read).value(), std::move(firstDays), period, requestBookId);
    co_return publish(std::move(read.value().whole), period, requestBookId);
}

bool HomePageDataLoader::publishPaged(
    PeriodRead read, std::shared_ptr<HomePageDataList> firstDays, const DateFilter &period, qint64 bookId)
{
    HomeDataProvider &provider = homeDataProvider();
    const QString currency = recordBaseCurrency();
    // The currency is part of the test, so a changed base currency publishes again even when the
    // sums are the same.
    if (read.sums == _publishedSums && currency == _publishedCurrency && provider.complete()
        && provider.paged() && provider.holds(period, bookId)) {
        return true;
    }
    // One of _published and _publishedSums is cleared whenever the other is set, so a period that
    // changes between paged and whole is not mistaken for what is already shown.
    _published.reset();
    _publishedSums = read.sums;
    _publishedCurrency = currency;
    qCDebug(lcHomeLoad).noquote() << QStringLiteral("主界面 加载 period=%1 %2 bookId=%3 bills=%4 paged")
                                         .arg(period.getKey(), period.getValue())
                                         .arg(bookId)
                                         .arg(read.sums->bills);
    // There are no first days yet when the provider was complete at the start, as on a reload;
    // they then come from this read.
    if (!firstDays)
        firstDays = buildPeriodList(std::move(read.firstDays), period);
    provider.setPaged(std::move(firstDays), read.sums, bookId);
    StartupMark::markOnce("home_period_loaded");
    return true;
}

// Matching rows alone are not enough to skip: once the last watcher has gone the provider is empty
// while _published still matches, and the complete check makes the list be built again.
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
    // Remembered before the provider is set, because set emits changed and a listener may start
    // another load at once.
    _published = bills;
    _publishedSums.reset();
    _publishedCurrency = currency;
    qCDebug(lcHomeLoad).noquote() << QStringLiteral("主界面 加载 period=%1 %2 bookId=%3 bills=%4")
                                         .arg(period.getKey(), period.getValue())
                                         .arg(bookId)
                                         .arg(bills->size());
    provider.set(buildPeriodList(*bills, period), bookId);
    StartupMark::markOnce("home_period_loaded");
    return true;
}
