#pragma once

#include "bean/billlist/base_stat.h"
#include "bean/book_config.h"
#include "bean/filter/date_filter.h"

#include <QPointF>
#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

// Chart type codes of the time chart.
inline constexpr int kChartExpense = 0;
inline constexpr int kChartIncome = 1;
inline constexpr int kChartBalance = -2;
inline constexpr int kChartBoth = -1;

enum class ChartType { line, bar };

// One charted point: the statistics entry behind it, or the period's key
// text ("2026-3", "2026-03-05") when the period has none.
struct ChartDataPoint {
    using Source = std::variant<std::shared_ptr<const TimeGroupStat>, QString>;

    QString label;
    double value = 0;
    double secondValue = 0;
    Source source;
};

struct ChartRange {
    double minY = 0;
    double maxY = 0;
    bool operator==(const ChartRange &) const = default;
};

using TimeGroupList = std::vector<std::shared_ptr<TimeGroupStat>>;

ChartDataPoint createChartPoint(
    const TimeGroupStat *entry, ChartDataPoint::Source source, const QString &label, int billType);
// Twelve points of `year` (the current local year when below 1).
std::vector<ChartDataPoint> processMonthlyPoints(const TimeGroupList &groups, int year, int billType);
// One point per local calendar day of [start, end] (Unix seconds).
std::vector<ChartDataPoint> processDailyPoints(
    const TimeGroupList &groups, qint64 start, qint64 end, int billType);
std::vector<ChartDataPoint> processChartPoints(const TimeGroupList &groups, const DateFilter &dateFilter,
    const std::optional<BookConfig> &config, bool isMonthly, int billType);

ChartRange calculateMinMaxY(const std::vector<ChartDataPoint> &points, int billType);
// Sum of the values (and of the second values for both kinds).
double chartTotal(const std::vector<ChartDataPoint> &points, int billType);

// Which point a pointer at `x` over a canvas `width` wide selects; none when
// it lies outside the plot (the selection is then cleared).
struct ChartHit {
    bool outside = false;
    int index = -1;
};
ChartHit chartHitTest(double x, double width, int pointCount, ChartType type);

// Message key of the type's title.
QString chartTypeTitleKey(int billType);
// The switch's codes, Balance only for monthly charts.
std::vector<int> chartTypeCodes(bool isMonthly);
// The type after the caller rebuilt the chart.
int chartTypeAfterRebuild(
    int curBillType, bool oldMonthly, bool newMonthly, int oldBillType, int newBillType);
