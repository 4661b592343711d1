#pragma once

#include "bean/billlist/time_range_statistics.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/date_filter.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>

// The statistics page's choices that depend on its data alone.
class StatPageRules {
public:
    // The category list of a side (1 income, else expense).
    static const std::vector<CategoryStat> *categories(const TimeRangeStatistics &s, int type);
    static bool hasCategories(const TimeRangeStatistics &s, int type);
    // On new data: the side flips when its category list is empty.
    static int sideOnData(const TimeRangeStatistics &s, int statType);
    // The day and month charts show expense when there is any spending.
    static int chartSide(const TimeRangeStatistics &s) { return s.getTotalSpend() > 0 ? 0 : 1; }
    // The previous period's value of the same category, when there is one.
    static std::optional<double> previousValue(
        const TimeRangeStatistics &s, int statType, const std::optional<qint64> &categoryId);
    // A month over two or more books whose month ranges differ.
    static bool showsBookRangeHint(const DateFilter &date, const BookFilter *books);
    // The period table's title and first column caption; none without rows.
    static std::optional<std::pair<QString, QString>> tableHeader(const TimeRangeStatistics &s);
    // The period a route opens the page with: "dateFilter", or the link's
    // "filter" ("year" / "month") with "year" and "month".
    static std::optional<DateFilter> initialPeriod(const QVariantMap &args);
    // Until the figures of the period under the title have arrived the page
    // shows a loading state: never nothing as zeros, nor another period's figures.
    static bool showsLoading(const std::optional<DateFilter> &shownPeriod, const DateFilter &titlePeriod)
    {
        return !shownPeriod || !(*shownPeriod == titlePeriod);
    }
};
