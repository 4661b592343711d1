#pragma once

#include "bean/book_config.h"

#include <QString>

#include <optional>

// How a book's display range reads in the range row of the month pickers,
// and how one tap on that row steps it.
namespace BookRangeMode {

enum class Mode { Monthly, Quarterly, Annual, AllTime };

inline const QString kAll = QStringLiteral("all");
inline const QString kYear = QStringLiteral("y");
inline const QString kQuarter = QStringLiteral("q");

// "all", "y" and "q" name their modes; anything else (or no configuration)
// is monthly.
Mode modeOf(const std::optional<BookConfig> &config);

// Months run by calendar or from a custom first day: no configuration, a
// custom month ("m…"), or an absent or empty range.
bool isMonth(const std::optional<BookConfig> &config);

// A new configuration with start day 1 and that range.
BookConfig withRange(std::optional<QString> range);

// One tap: Monthly → Annual → All Time → Monthly, Quarterly → Annual. A
// custom month start day is dropped when the mode leaves Monthly.
BookConfig next(const std::optional<BookConfig> &config);

// The month start day as two digits ("01" without configuration).
QString startDayText(const std::optional<BookConfig> &config);

// The ranges of two configurations, a missing configuration counting as a
// missing range; two missing ranges are equal.
bool sameRange(const std::optional<BookConfig> &a, const std::optional<BookConfig> &b);

} // namespace BookRangeMode
