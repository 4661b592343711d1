#pragma once

#include "bean/billlist/time_range_statistics.h"
#include "bean/filter/date_filter.h"
#include "core/statistics/stat_filter_providers.h"

#include <QPointer>
#include <QWidget>

class BookFilter;
class DVTappable;

// What the yearly share card is made from: the statistics and the filters
// they were read under.
struct ShareCardParams {
    DateFilter dateFilter;
    TimeRangeStatistics statistics;
    QPointer<BookFilter> bookFilter;
    QPointer<BookMemberFilter> memberFilter {};
    std::optional<CurrencyFilter> currencyFilter {};
    std::optional<TagsFilter> tagsFilter {};
    std::optional<CategoriesFilter> categoriesFilter {};
};
Q_DECLARE_METATYPE(ShareCardParams)

// The year the share card is offered for, recomputed whenever the
// statistics period changes (not when the clock moves).
class ShareVisibleProvider : public QObject {
    Q_OBJECT
public:
    static ShareVisibleProvider &instance();
    int year() const { return _year; }
    void recompute();

signals:
    void changed(int year);

private:
    ShareVisibleProvider();
    int _year = -1;
};

// The line under the summary grid that opens the yearly share card; an
// empty box that takes no room when no year is due.
class ShareCardEntryWidget : public QWidget {
    Q_OBJECT
public:
    explicit ShareCardEntryWidget(ShareCardParams params, QWidget *parent = nullptr);
    void setParams(ShareCardParams params) { _params = std::move(params); }
    int year() const { return _year; }
    void open();

    DVTappable *button() const { return _button; }

private:
    void apply(int year);

    StatFilterProviders::Lease _lease;
    DVTappable *_button = nullptr;
    ShareCardParams _params;
    int _year = -1;
};
