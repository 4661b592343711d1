#pragma once

#include "bean/filter/base_filter.h"

#include <QDateTime>
#include <optional>

// The period of a list, statistics page, budget or export: one month, one
// year, a range of days, or all time. Bounds are local midnights as Unix
// seconds; an end bound is the last second of the period.
class DateFilter : public BaseFilter<QString> {
public:
    int year = -1;
    int month = -1; // 1 to 12, -1 unset
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;

    // The all filter.
    DateFilter() = default;

    // A month filter, or a year filter without a month.
    static DateFilter create(int year, std::optional<int> month = std::nullopt);
    // That month when both are present and above 0; otherwise the current month.
    static DateFilter newMonthFilter(
        std::optional<int> year = std::nullopt, std::optional<int> month = std::nullopt);
    static DateFilter newYearFilter(int year);
    static DateFilter newLastMonthFilter();

    DateFilter &setMonthFilter(int year, int month);
    DateFilter &setYearFilter(int year);
    DateFilter &setTimeRangeFilter(const QDateTime &start, const QDateTime &end);
    // The range of the local day that `seconds` falls in.
    void setSingleDayFilter(qint64 seconds);
    // 1 January of last year to 31 December of this year.
    DateFilter &convertThis2Year();
    // Takes over the other's period; a broken other (one date only) changes nothing.
    DateFilter &copy(const DateFilter &other);

    bool isMonthFilter() const { return year > 0 && month > 0; }
    bool isYearFilter() const { return year > 0 && month <= 0; }
    bool isAll() const;
    bool isThisMonth() const;
    bool isLastMonth() const;
    bool isThisYear() const;
    bool isLastYear() const;
    bool isThis2Year() const;
    // The period before this one; none for a range or all.
    std::optional<DateFilter> convertLastDateFilter() const;

    qint64 getStartDayInSec() const;
    qint64 getEndDayInSec() const;
    int getDayCountOfMonthFilter() const;
    int getMonthCountOfYearFilter() const;

    QString getKey() const override;
    QString getValue() const override;

    QString getTitle(bool isShort = false) const;
    QString getTitleForStat(bool isShort = false) const;

    // Same kind and same period.
    bool operator==(const DateFilter &other) const;
};
