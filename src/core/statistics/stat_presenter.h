#pragma once

#include "bean/billlist/time_range_statistics.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/book_member_filter.h"
#include "core/statistics/local_stat_helper.h"

#include <QCoro/QCoroTask>
#include <QPointer>

// What the statistics page (or the narrow home's statistics tab) implements.
class StatView {
public:
    virtual ~StatView() = default;
    virtual void onGetData(TimeRangeStatistics statistics) = 0;
};

class StatPresenter {
public:
    virtual ~StatPresenter() = default;
    virtual QCoro::Task<> refresh(DateFilter date, const BookFilter *books, const BookMemberFilter *members,
        std::optional<CurrencyFilter> currency, std::optional<CategoriesFilter> categories,
        std::optional<TagsFilter> tags)
        = 0;
};

// Loads the period and, for a month or a year, what the page compares it
// with of the period before; only the latest refresh reaches the view. An
// older one runs to its end and is dropped. A failed load reaches nobody:
// the view keeps what it shows.
class StatPresenterImpl : public StatPresenter {
public:
    // `alive` guards the view: the presenter reports nothing once it is gone.
    StatPresenterImpl(StatView *view, QPointer<QObject> alive = {});

    // The book and member filters are read before the first suspension.
    QCoro::Task<> refresh(DateFilter date, const BookFilter *books, const BookMemberFilter *members,
        std::optional<CurrencyFilter> currency, std::optional<CategoriesFilter> categories,
        std::optional<TagsFilter> tags) override;

    // Stateless, so a refresh can go on after the presenter is gone.
    static QCoro::Task<TimeRangeStatistics> _loadFromDB(DateFilter date, const BookFilter *books,
        const BookMemberFilter *members, std::optional<CurrencyFilter> currency,
        std::optional<CategoriesFilter> categories, std::optional<TagsFilter> tags);
    // The period before, as far as the page compares with it (no time
    // groups, no members).
    static QCoro::Task<TimeRangeStatistics> _loadPreviousFromDB(DateFilter date, const BookFilter *books,
        const BookMemberFilter *members, std::optional<CurrencyFilter> currency,
        std::optional<CategoriesFilter> categories, std::optional<TagsFilter> tags);

    int requestCount() const { return *_requestCount; }
    // Tests: the view is dropped, as when the page goes away.
    void clearView() { _view = nullptr; }

private:
    StatView *_view;
    QPointer<QObject> _alive;
    bool _guarded;
    // Shared with running refreshes, which may outlive the presenter.
    std::shared_ptr<int> _requestCount = std::make_shared<int>(0);
};
