#pragma once

#include "bean/filter/date_filter.h"
#include "core/statistics/chart_helpers.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The three period bar charts (per day, month, year) share one design; the
// kind says where they differ.
enum class PeriodBarKind { daily, monthly, yearly };

// What a bar builder hands its bar view. Colours are bill colour types: the
// view draws a series in the normal variant and the touched group in the
// dark one.
struct PeriodBarInput {
    PeriodBarKind kind = PeriodBarKind::daily;
    int lift = 0;
    double axisMax = 0;
    double axisMin = 0; // monthly and yearly only
    // One group per day (x = the day's local midnight), month (1 to 12) or
    // year; one point per series.
    std::vector<std::vector<QPointF>> groups;
    std::vector<int> colorTypes;
    int chartType = charttype::kExpense;
    std::optional<DateFilter> dateFilter; // daily and monthly only
    double gridInterval = 0;
    std::optional<ChartConfigs> configs;
};

// One rod as the bar view draws it.
struct BarRod {
    enum class Paint { series, touched, faded };
    double value = 0; // the point's own value
    double drawn = 0; // the height drawn, raised in the touched group
    bool raised = false;
    int series = 0;
    Paint paint = Paint::series;
    double width = 6;
    BarCorners corners;
    // Transparent background rod from 0 to this value, when shown.
    std::optional<double> background;
};

struct BarGroup {
    int x = 0;
    std::vector<BarRod> rods;
    double barsSpace = 2;
    double width() const;
};

double defaultRodWidth(PeriodBarKind kind, int seriesCount, int groupCount);
std::vector<BarGroup> buildBarDataList(const PeriodBarInput &input, int touchedIndex);

// The vertical range the chart fits to its rods and shown background rods;
// a flat chart (every value 0) gets [0, 1] so nothing divides by zero.
struct ValueRange {
    double min = 0;
    double max = 1;
};
ValueRange fittedRange(const std::vector<BarGroup> &groups);

bool showsBottomTitles(const PeriodBarInput &input);
QString bottomLabel(const PeriodBarInput &input, int groupIndex);
// First line of the tooltip, then the value lines, joined by "\n".
QString barTooltipText(const PeriodBarInput &input, const BarGroup &touched);

// Where things are drawn inside a chart of `size`.
struct PeriodBarLayout {
    QRectF plot;
    ValueRange range;
    std::vector<double> groupLeft; // left edge of each group
    double valueY(double v) const;
    QRectF rodRect(const BarGroup &group, int groupIndex, int rod) const;
};
PeriodBarLayout layoutBars(const PeriodBarInput &input, const std::vector<BarGroup> &groups, QSizeF size);
// The group a touch at x selects, -1 outside every group's slot.
int hitGroup(const PeriodBarLayout &layout, const std::vector<BarGroup> &groups, double x);
// The tooltip box over the touched group, kept inside the chart.
QRectF tooltipRect(
    const PeriodBarLayout &layout, const BarGroup &group, int groupIndex, QSizeF text, QSizeF chart);
