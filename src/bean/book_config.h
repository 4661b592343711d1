#pragma once

#include "common/json/json.h"

#include <QString>
#include <array>
#include <optional>

class DateFilter;

// How a book's home view runs: by calendar month (no range), by month from a
// custom first day ("m" and the day, 2 or more), by quarter ("q"), by year
// ("y") or over all time ("all").
class BookConfig {
public:
    std::optional<QString> range;
    int startDay = 1;

    BookConfig() = default;
    // Stores the value, then applies setRangeValue to it.
    explicit BookConfig(std::optional<QString> rangeValue);

    // None for an absent or empty map.
    static std::optional<BookConfig> fromJson(const Json &map);
    // {"range": ...}, or null when the range is absent or empty.
    Json toJson() const;

    // "q", "y" and "all" are kept; "m" with a day of 2 or more is kept with
    // that start day; another "m" text leaves the range as it was; anything
    // else clears it. The start day is 1 unless set here.
    void setRangeValue(const std::optional<QString> &value);

    bool isAll() const { return range == QStringLiteral("all"); }
    bool isCustomMonth() const { return range && range->startsWith(u'm'); }

    // "m" and the day when the day is above 1, else no range.
    static std::optional<QString> buildRangeValue(int day);

    // Month `month` of `year` from the start day (1 without configuration):
    // local midnight of that day to the second before the same day a month on.
    static std::array<qint64, 2> getTimeRangeInSec(
        int year, int month, const std::optional<BookConfig> &config);
    // Month filters take the book's month; every other period its own bounds.
    static std::array<qint64, 2> getTimeRangeByDateFilter(
        const DateFilter &filter, const std::optional<BookConfig> &config);
    // "first day ~ last day" of a custom month; none for any other configuration.
    static std::optional<QString> getRangDisplay(
        const std::optional<BookConfig> &config, int year, int month, bool simply = false);

    // The period the home view opens on now: the current year for "y", all
    // time for "all", for a custom month start the month the present day
    // falls in (the one before when this month's start is still ahead), else
    // the current month.
    static DateFilter currentPeriod(const std::optional<BookConfig> &config);

    bool operator==(const BookConfig &other) const
    {
        return range == other.range && startDay == other.startDay;
    }
};
