/*
 * Keeps one published list together with the flags that say how far it can be relied on. The three
 * setters replace list, book and flags together, end any pending load and drop the old figures
 * before they emit changed, so a listener reads one consistent state. beginLoad lays an empty list
 * over a value of another period or book until a setter runs.
 */
#include "core/home_page/home_data_provider.h"

namespace {
// The owner is a resettable pointer so that resetForTest can destroy the provider; references
// taken earlier are invalid afterwards.
std::unique_ptr<HomeDataProvider> &holder()
{
    static std::unique_ptr<HomeDataProvider> h;
    return h;
}
} // namespace

HomeDataProvider &HomeDataProvider::instance()
{
    auto &h = holder();
    if (!h)
        h.reset(new HomeDataProvider());
    return *h;
}

void HomeDataProvider::resetForTest()
{
    holder().reset();
}

HomeDataProvider::Value HomeDataProvider::value()
{
    // The fallback is stored without setting _complete, so it is not taken for a loaded period.
    if (!_value)
        _value = std::make_shared<const HomePageDataList>(DateFilter::newMonthFilter());
    return _value;
}

void HomeDataProvider::set(Value list, qint64 bookId)
{
    _value = std::move(list);
    _bookId = bookId;
    _complete = _value != nullptr;
    _pending.reset();
    _figures.reset();
    _paged = false;
    emit changed();
}

void HomeDataProvider::setFirstDays(Value list, qint64 bookId)
{
    _value = std::move(list);
    _bookId = bookId;
    _complete = false;
    _pending.reset();
    _figures.reset();
    _paged = false;
    emit changed();
}

void HomeDataProvider::setPaged(Value firstDays, Figures figures, qint64 bookId)
{
    _value = std::move(firstDays);
    _bookId = bookId;
    _complete = _value != nullptr;
    _pending.reset();
    _figures = std::move(figures);
    _paged = _figures != nullptr;
    emit changed();
}

HomeDataProvider::Figures HomeDataProvider::figures()
{
    // Computed once and kept until a setter or the last watcher's leaving clears it.
    if (!_figures) {
        const Value list = value();
        _figures = std::make_shared<const PeriodDaySums>(
            list->dayList ? PeriodDaySums::of(*list->dayList) : PeriodDaySums());
    }
    return _figures;
}

bool HomeDataProvider::holds(const DateFilter &period, qint64 bookId) const
{
    return _value && _bookId == bookId && _value->dateFilter.getKey() == period.getKey()
        && _value->dateFilter.getValue() == period.getValue();
}

void HomeDataProvider::beginLoad(const DateFilter &period, qint64 bookId)
{
    if (!_value || holds(period, bookId))
        return;
    // Read before _pending is assigned, since afterwards it could no longer tell whether a value
    // was showing.
    const bool wasShowing = !_pending;
    _pending = std::make_shared<const HomePageDataList>(period);
    // Nothing of another period stays on screen under this one's title.
    if (wasShowing)
        emit changed();
}

HomeDataProvider::Value HomeDataProvider::shown()
{
    return _pending ? _pending : value();
}

HomeDataProvider::Watch::Watch(HomeDataProvider *p)
    : _p(p)
{
    ++_p->_watchers;
}

HomeDataProvider::Watch::~Watch()
{
    // The value goes without a changed signal, as no watcher is left.
    if (--_p->_watchers == 0) {
        _p->_value.reset();
        _p->_complete = false;
        _p->_pending.reset();
        _p->_figures.reset();
        _p->_paged = false;
    }
}
