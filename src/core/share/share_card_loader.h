#pragma once

#include "bean/billlist/time_range_statistics.h"
#include "core/presenter/result.h"
#include "core/share/year_card_config.h"
#include "core/statistics/local_stat_helper.h"

#include <QCoro/QCoroTask>
#include <QSet>

// The statistics filters the card was opened under: the year's date filter
// and the books (read before the first suspension), the members, currency,
// tags and categories.
struct ShareCardFilters {
    QList<StatFilterArg> filters;
    std::optional<CategoriesFilter> categories;
};

// The share card's data for one opening: the year's figures, with the
// largest expense raised by an instalment plan of a selected book.
class ShareCardLoader {
public:
    static QCoro::Task<Result<YearCardConfig>> load(
        int year, TimeRangeStatistics stat, ShareCardFilters filters);

    // "Dovane-ShareCard-" and the current local year, ".jpg".
    static QString savedFileName();
    // The image format that a path's extension names ("PNG" when it names none we write).
    static QByteArray formatForPath(const QString &path);
};
