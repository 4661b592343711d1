#pragma once

#include "bean/billlist/base_stat.h"
#include "bean/book_config.h"
#include "bean/filter/date_filter.h"
#include "core/statistics/chart_helpers.h"
#include "core/statistics/period_bar_model.h"

#include <memory>
#include <optional>
#include <vector>

// Period rows as the statistics hand them over: newest first, then maybe
// the average entry.
using PeriodRows = std::optional<std::vector<std::shared_ptr<TimeGroupStat>>>;

// The values a chart type reads from one row.
double rowExpense(const BaseStat &row);
double rowIncome(const BaseStat &row);
double rowBalance(const BaseStat &row);

// Colour types (bill types of the bill colours) of a chart type's series.
std::vector<int> seriesColorTypes(int chartType, bool daily);

// The local midnights of every calendar day of [start, end], stepped by
// date so a 23- or 25-hour day is one day.
std::vector<qint64> periodDays(qint64 start, qint64 end);

// A line chart's description: the series and what the axes show.
struct PeriodLineInput {
    enum class Kind { daily, monthly } kind = Kind::daily;
    std::vector<LineSeries> series;
    int chartType = charttype::kExpense;
    DateFilter dateFilter;
    double gridInterval = 0;
    double largest = 0;
    double smallest = 0;
};

class DailyChartBuilderBar {
public:
    // Draws every day of the period, at zero without rows.
    static PeriodBarInput buildDailyChart(const DateFilter &dateFilter,
        const std::optional<BookConfig> &config, const PeriodRows &rows, int chartType,
        std::optional<ChartConfigs> chartConfigs = std::nullopt);
};

class DailyChartBuilderLine {
public:
    explicit DailyChartBuilderLine(double lineWidth)
        : lineWidth(lineWidth)
    {
    }
    double lineWidth;
    // None (an empty box) for absent or empty rows.
    std::optional<PeriodLineInput> buildDailyChart(const DateFilter &dateFilter,
        const std::optional<BookConfig> &config, const PeriodRows &rows, int chartType) const;
};

class MonthChartBuilderBar {
public:
    // None for absent or empty rows.
    static std::optional<PeriodBarInput> buildChart(const DateFilter &dateFilter, const PeriodRows &rows,
        int chartType, std::optional<ChartConfigs> chartConfigs = std::nullopt);
};

class MonthChartBuilderLine {
public:
    explicit MonthChartBuilderLine(double lineWidth)
        : lineWidth(lineWidth)
    {
    }
    double lineWidth;
    std::optional<PeriodLineInput> buildChart(
        const DateFilter &dateFilter, const PeriodRows &rows, int chartType) const;
};

class YearChartBuilderBar {
public:
    static std::optional<PeriodBarInput> buildChart(
        const PeriodRows &rows, int chartType, std::optional<ChartConfigs> chartConfigs = std::nullopt);
};

// The text of a line chart's touched spots: one per series at the same
// position (series 0 expense and 1 income for the both-kinds type).
QString lineTooltipText(const PeriodLineInput &input, int spotIndex);
// Bottom labels of a line chart: position index to text; daily charts label
// a few days, monthly ones every month.
std::vector<std::pair<int, QString>> lineBottomLabels(const PeriodLineInput &input);
