/*
 * Runs the statistics queries for a period and for the one before it, then hands the joined result
 * to the view. refresh() numbers each request in a counter shared with its running coroutines, and
 * delivers only if its number is still the latest and the view's guard is alive. The two loaders
 * differ just in the helper call they make, and both take their filters from filtersOf().
 */
#include "core/statistics/stat_presenter.h"

// `_guarded` records whether a live guard was given at all. Later a null `_alive` alone could not
// tell "never guarded" from "deleted since".
StatPresenterImpl::StatPresenterImpl(StatView *view, QPointer<QObject> alive)
    : _view(view)
    , _alive(std::move(alive))
    , _guarded(!_alive.isNull())
{
}

namespace {

// The order is fixed: date, books, members, currency, tags. An absent currency or tag filter still
// takes its place with an empty argument, so the list always has five entries.
QList<StatFilterArg> filtersOf(DateFilter date, const BookFilter *books, const BookMemberFilter *members,
    std::optional<CurrencyFilter> currency, std::optional<TagsFilter> tags)
{
    QList<StatFilterArg> filters;
    filters << StatFilterArg(std::move(date)) << StatFilterArg(books) << StatFilterArg(members);
    filters << (currency ? StatFilterArg(std::move(*currency)) : StatFilterArg());
    filters << (tags ? StatFilterArg(std::move(*tags)) : StatFilterArg());
    return filters;
}

} // namespace

QCoro::Task<TimeRangeStatistics> StatPresenterImpl::_loadFromDB(DateFilter date, const BookFilter *books,
    const BookMemberFilter *members, std::optional<CurrencyFilter> currency,
    std::optional<CategoriesFilter> categories, std::optional<TagsFilter> tags)
{
    // Lives in the coroutine's frame, so it outlasts the awaited query even when the presenter
    // does not.
    LocalStatHelper helper;
    co_return co_await helper.stat(
        filtersOf(std::move(date), books, members, std::move(currency), std::move(tags)),
        std::move(categories));
}

QCoro::Task<TimeRangeStatistics> StatPresenterImpl::_loadPreviousFromDB(DateFilter date,
    const BookFilter *books, const BookMemberFilter *members, std::optional<CurrencyFilter> currency,
    std::optional<CategoriesFilter> categories, std::optional<TagsFilter> tags)
{
    LocalStatHelper helper;
    co_return co_await helper.statForComparison(
        filtersOf(std::move(date), books, members, std::move(currency), std::move(tags)),
        std::move(categories));
}

QCoro::Task<> StatPresenterImpl::refresh(DateFilter date, const BookFilter *books,
    const BookMemberFilter *members, std::optional<CurrencyFilter> currency,
    std::optional<CategoriesFilter> categories, std::optional<TagsFilter> tags)
{
    // Nothing of `this` is touched after a suspension: the page may be gone.
    const std::shared_ptr<int> counter = _requestCount;
    // With requests 1 and 2 running, the counter stands at 2, so request 1 fails the check at the
    // end whichever finishes first.
    const int request = ++*counter;
    StatView *view = _view;
    const QPointer<QObject> alive = _alive;
    const bool guarded = _guarded;
    const QPointer<BookFilter> bookGuard(const_cast<BookFilter *>(books));
    const QPointer<BookMemberFilter> memberGuard(const_cast<BookMemberFilter *>(members));
    // Tells a member filter that was null from the start, which is allowed, from one deleted
    // during the wait.
    const bool hadMembers = members != nullptr;

    // The filters are copied rather than moved, because the comparison load needs them again.
    TimeRangeStatistics result = co_await _loadFromDB(date, books, members, currency, categories, tags);
    if (const std::optional<DateFilter> last = date.convertLastDateFilter()) {
        // The shared filter objects are read again as they are now; gone means the page is gone.
        if (!bookGuard || (hadMembers && !memberGuard))
            co_return;
        TimeRangeStatistics previous = co_await _loadPreviousFromDB(
            *last, bookGuard.data(), memberGuard.data(), currency, categories, tags);
        result.previous = std::make_shared<TimeRangeStatistics>(std::move(previous));
    }
    // Checked once, after both loads, so the view gets the period and its comparison together or
    // nothing at all.
    if (*counter != request || !view || (guarded && !alive))
        co_return;
    view->onGetData(std::move(result));
}
