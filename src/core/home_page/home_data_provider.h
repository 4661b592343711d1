#pragma once

#include "bean/billlist/home_page_data_list.h"

#include <QObject>

#include <memory>

// The displayed period's bills of the current book as the desktop home last
// published them, watched by the period bill list and the dashboards. Only
// the home page's loader sets it. It drops its value when the last watcher
// goes, and a read without a value gives an empty list of the current month.
class HomeDataProvider : public QObject {
    Q_OBJECT
public:
    using Value = std::shared_ptr<const HomePageDataList>;

    static HomeDataProvider &instance();
    static void resetForTest();

    Value value();
    void set(Value list);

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
    int _watchers = 0;
};

inline HomeDataProvider &homeDataProvider()
{
    return HomeDataProvider::instance();
}
