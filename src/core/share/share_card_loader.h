#pragma once

#include "bean/billlist/time_range_statistics.h"
#include "core/presenter/result.h"
#include "core/share/year_card_config.h"

#include <QCoro/QCoroTask>
#include <QSet>

// The share card's data for one opening: the year's figures, with the
// largest expense raised by an instalment plan of a selected book.
class ShareCardLoader {
public:
    static QCoro::Task<Result<YearCardConfig>> load(int year, TimeRangeStatistics stat, QSet<qint64> bookIds);

    // "Dovane-ShareCard-" and the current local year, ".jpg".
    static QString savedFileName();
    // The image format that a path's extension names ("PNG" when it names none we write).
    static QByteArray formatForPath(const QString &path);
};
