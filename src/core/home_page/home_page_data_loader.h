#pragma once

#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "core/home_page/period_bill_query.h"
#include "core/presenter/presenter.h"

#include <QCoro/QCoroTask>

// Loads the displayed period of a book for the desktop home and publishes it
// in homeDataProvider: while another period (or nothing) shows, the first
// whole days of the period come first and the whole period after them. A
// load that finds the rows shown already unchanged publishes nothing. Loads
// may overlap: only the latest one started, and only while its book is
// still current, publishes; the others are dropped and the list keeps what
// it shows.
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

    // Bills the first days hold at least (a screen and more of rows).
    static constexpr int kFirstRows = 80;
    // Periods of more bills than this are paged (see HomeDataProvider):
    // the list reads them as it scrolls and the figures are summed apart.
    static constexpr qint64 kPagedAbove = 20000;
    static void setPagedAboveForTest(qint64 bills);
    static qint64 pagedAbove();

private:
    bool publish(PeriodBillCache::Bills bills, const DateFilter &period, qint64 bookId);
    bool publishPaged(PeriodRead read, std::shared_ptr<HomePageDataList> firstDays, const DateFilter &period,
        qint64 bookId);

    PeriodLoadGuard _guard;
    PeriodBillCache::Bills _published;
    PeriodBillCache::Sums _publishedSums;
    QString _publishedCurrency;
};
