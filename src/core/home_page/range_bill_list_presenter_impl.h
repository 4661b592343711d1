#pragma once

#include "bean/billlist/home_page_data_list.h"
#include "bean/filter/date_filter.h"
#include "core/home_page/period_bill_query.h"
#include "core/presenter/presenter.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// Receives the accepted period lists of a RangeBillListPresenterImpl; it
// owns the list it is given.
class RangeBillListView {
public:
    virtual ~RangeBillListView() = default;
    virtual void onGetData(std::shared_ptr<HomePageDataList> list) = 0;
};

// Loads the displayed period of the current book for a bill list view. Of
// loads that overlap only the latest one started reaches the view, and only
// while the book it read is still the current book.
class RangeBillListPresenterImpl : public Presenter {
public:
    explicit RangeBillListPresenterImpl(RangeBillListView *view, QObject *parent = nullptr)
        : Presenter(parent)
        , _view(view)
    {
    }

    // Completes when the load has ended, accepted or dropped; the list
    // reaches the caller only through the view.
    QCoro::Task<Result<std::monostate>> loadData(DateFilter period);
    // The load itself: the list it built, filled when it was accepted and
    // empty when it was dropped.
    QCoro::Task<Result<std::shared_ptr<HomePageDataList>>> _loadFromDB(DateFilter period);

    // Asks the home-screen panels to refresh: always when forced, else only
    // while now lies within the period.
    void refreshWidget(const DateFilter &period, bool force);
    // Tests: what refreshWidget calls in place of the panels' refresh.
    void setWidgetRefresher(std::function<void()> refresher) { _refresher = std::move(refresher); }

    int requestCounter() const { return _guard.counter(); }

private:
    RangeBillListView *_view;
    PeriodLoadGuard _guard;
    std::function<void()> _refresher;
};
