#pragma once

#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

// Chart type codes shared by every period chart (same values as the kit's
// time chart): 0 expense, 1 income, -1 both side by side, -2 balance.
namespace charttype {
inline constexpr int kExpense = 0;
inline constexpr int kIncome = 1;
inline constexpr int kAll = -1;
inline constexpr int kBalance = -2;
} // namespace charttype

// Bar-chart options a caller may pass to the bar builders; with them the bar
// views hide their left axis and take the rod width and spacing given here.
struct ChartConfigs {
    bool flag = false;
    double barsSpace = 2; // between the rods of one group
    double rodWidth = 6;
    double aspectRatio = 3.5;

    static ChartConfigs dailyHome() { return { false, 1, 5, 3.5 }; }
    static ChartConfigs monthlyHome() { return { false, 3, 12, 3.5 }; }
    static ChartConfigs yearlyHome(int years);
};

// The tooltip look of every statistics chart.
namespace charttooltip {
inline constexpr unsigned kBackground = 0xFF21263F;
inline constexpr double kPaddingX = 8;
inline constexpr double kPaddingY = 4;
inline constexpr double kMargin = 24; // from the rod or spot
inline constexpr double kRadius = 4;
inline constexpr double kMaxWidth = 120;
inline constexpr double kFontSize = 12;
} // namespace charttooltip

// Left axis titles: the values that carry a title and their texts.
struct LeftChartTitles {
    double reservedWidth = 45;
    std::optional<double> interval; // none: no titles, space kept
    struct Title {
        double value = 0;
        QString text; // empty on the zero line
    };
    std::vector<Title> titles;
};
// `min` and `max` are the axis ends the titles run between.
LeftChartTitles buildLeftChartTitle(double interval, double min, double max);
// Grid line values at the interval between the axis ends; none for interval <= 0.
std::vector<double> gridLineValues(double interval, double min, double max);

// Rounded rod corners: top ones for positive values, bottom ones otherwise.
struct BarCorners {
    double topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;
    bool operator==(const BarCorners &) const = default;
};
class ChartHelper {
public:
    static BarCorners getBarBorderRadius(bool positiveValue = true, double value = 2);
};

// The value a rod's tooltip shows: the touched group is drawn raised by the
// lift unless the raise would reach the axis maximum. From the drawn value
// alone a rod raised to exactly the maximum minus the lift reads as an
// unraised one, so a caller that knows whether it raised the rod says so.
double getBarToolTipValue(
    bool touched, int lift, double value, double axisMax, std::optional<bool> raised = std::nullopt);
// The integer part of a twentieth of the largest value.
int chartLift(double largest);

// Touched spots of a line chart.
struct TouchedIndicator {
    double lineWidth = 2;
    double dotRadius = 4;
};
TouchedIndicator defaultTouchedIndicators(double lineWidth);

// One curved line with dots and a filled area; colours are bill colour types.
struct LineSeries {
    std::vector<QPointF> points;
    int colorType = 0;
    double width = 1;
    double dotRadius = 2;
    double smoothness = 0.28;
    double overshootThreshold = 10;
    double areaOpacity = 0.2;
};
std::vector<LineSeries> buildLineBarDataList(
    const std::vector<std::vector<QPointF>> &series, const std::vector<int> &colorTypes, double lineWidth);

// Cubic segments of a curved line through screen points: for segment i (from
// point i to i + 1), its two control points.
struct CurveSegment {
    QPointF c1, c2, to;
};
std::vector<CurveSegment> curveSegments(
    const std::vector<QPointF> &screenPoints, double smoothness, double overshootThreshold);

// Year labels of a yearly chart: true where the year gets its label.
bool yearLabelShown(int year, int firstYear, int lastYear);
