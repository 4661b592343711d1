#pragma once

#include "bean/billlist/home_page_data_list.h"
#include "database/period_bill_cache.h"

#include <QObject>

#include <memory>

// The displayed period's bills of the current book as the desktop home last
// published them, watched by the period bill list and the dashboards. Only
// the home page's loader sets it. It drops its value when the last watcher
// goes, and a read without a value gives an empty list of the current month.
// Until the period's whole load has arrived it is not `complete`: the value
// then holds no bills, the first days of the period (whole days) or, while
// another period is being read, the period shown before, which `shown`
// hides; panels that show figures of the whole period show a loading state.
// A period too large to hold is `paged`: the value holds its first days,
// the list reads the rest as it scrolls, and the figures of every day come
// with it; panels take the period's figures from `figures` either way.
class HomeDataProvider : public QObject {
    Q_OBJECT
public:
    using Value = std::shared_ptr<const HomePageDataList>;

    static HomeDataProvider &instance();
    static void resetForTest();

    Value value();
    // The whole period of that book, loaded.
    void set(Value list, qint64 bookId = -1);
    // The period's first whole days while the rest is read.
    void setFirstDays(Value list, qint64 bookId = -1);
    // The whole period by its first days and the figures of all of them.
    using Figures = std::shared_ptr<const PeriodDaySums>;
    void setPaged(Value firstDays, Figures figures, qint64 bookId = -1);
    bool paged() const { return _figures && _paged; }
    // The figures of the value's period: those given with a paged value,
    // else its list's own.
    Figures figures();
    qint64 bookId() const { return _bookId; }
    // A load of this period and book begins: when another period or book is
    // shown, its figures give way to the loading state.
    void beginLoad(const DateFilter &period, qint64 bookId);
    bool complete() const { return _value && _complete && !_pending; }
    // Whether the value is of this period and book (complete or not).
    bool holds(const DateFilter &period, qint64 bookId) const;
    // The value, or an empty list of the period being read while the value
    // is of another one: what a list may show.
    Value shown();

    // Held by a watcher for as long as it watches.
    class Watch {
    public:
        explicit Watch(HomeDataProvider *p);
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

    private:
        HomeDataProvider *_p;
    };
    std::unique_ptr<Watch> watch() { return std::make_unique<Watch>(this); }
    int watchers() const { return _watchers; }

signals:
    void changed();

private:
    HomeDataProvider() = default;

    Value _value;
    qint64 _bookId = -1;
    bool _complete = false;
    Value _pending; // an empty list of the period being read, if another
    Figures _figures; // made from the value's list when first asked for, unless paged
    bool _paged = false;
    int _watchers = 0;
};

inline HomeDataProvider &homeDataProvider()
{
    return HomeDataProvider::instance();
}
