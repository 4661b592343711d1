#pragma once

#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "core/home_page/period_bill_query.h"
#include "core/presenter/presenter.h"

#include <QCoro/QCoroTask>

// Loads the displayed period of a book for the desktop home and publishes it
// in homeDataProvider. Loads may overlap: only the latest one started, and
// only while its book is still current, publishes; the others are dropped
// and the list keeps what it shows.
class HomePageDataLoader : public Presenter {
public:
    explicit HomePageDataLoader(QObject *parent = nullptr)
        : Presenter(parent)
    {
    }

    // True when this load published; false when a newer load or a book
    // switch made it stale. A table failure publishes nothing.
    QCoro::Task<Result<bool>> loadData(DateFilter period, Book book);

    int requestCounter() const { return _guard.counter(); }

private:
    PeriodLoadGuard _guard;
};
