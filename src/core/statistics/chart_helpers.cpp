/*
 * Does the arithmetic behind the statistics charts: grid lines, axis titles, tooltip values, curve
 * control points and year labels. The axis titles start from the grid line values and add the two
 * axis ends. Nothing is kept between calls.
 */
#include "core/statistics/chart_helpers.h"

#include "common/money/decimal.h"
#include "utils/date_utils.h"

#include <algorithm>
#include <cmath>

ChartConfigs ChartConfigs::yearlyHome(int years)
{
    if (years > 30)
        return { false, 1, 6, 3.5 };
    if (years > 12)
        return { false, 2, 12, 3.5 };
    return { false, 3, 12, 3.5 };
}

std::vector<double> gridLineValues(double interval, double min, double max)
{
    std::vector<double> out;
    // The comparisons are negated so that a NaN in interval, min or max also gives no lines.
    if (!(interval > 0) || !(max >= min) || !std::isfinite(interval))
        return out;
    // Multiples of the interval, counted in steps so long ranges stay bounded.
    const double first = std::ceil(min / interval - 1e-9);
    // The slack keeps a line that sits on the axis end: 0.3 / 0.1 comes out just under 3 and would
    // floor to 2.
    const double last = std::floor(max / interval + 1e-9);
    if (last - first > 1000)
        return out;
    for (double k = first; k <= last; ++k)
        out.push_back(k * interval);
    return out;
}

LeftChartTitles buildLeftChartTitle(double interval, double min, double max)
{
    LeftChartTitles t;
    if (interval == 0)
        return t;
    t.interval = interval;
    std::vector<double> values = gridLineValues(interval, min, max);
    // The axis ends carry titles too.
    if (values.empty() || std::fabs(values.front() - min) > 1e-9)
        values.insert(values.begin(), min);
    // The list holds at least min by now, so back() is valid. An axis of 0 to 25 at interval 10
    // gets titles at 0, 10, 20 and 25.
    if (std::fabs(values.back() - max) > 1e-9)
        values.push_back(max);
    for (double v : values) {
        const bool zero = std::fabs(v) < 1e-9;
        t.titles.push_back({ v, zero ? QString() : formatChartValue(v, 1, false) });
    }
    return t;
}

BarCorners ChartHelper::getBarBorderRadius(bool positiveValue, double value)
{
    if (positiveValue)
        return { value, value, 0, 0 };
    return { 0, 0, value, value };
}

double getBarToolTipValue(bool touched, int lift, double value, double axisMax, std::optional<bool> raised)
{
    if (!touched)
        return value;
    // The value is the drawn height, so a raised rod gives the lift back: 105 drawn with lift 5
    // reads 100.
    if (raised)
        return *raised ? Decimal::sub(value, lift) : value;
    // With lift 5 and an axis maximum of 100, a drawn 95 counts as not raised and stays 95, while
    // 90 reads 85.
    if (Decimal::add(value, lift) == axisMax)
        return value;
    return Decimal::sub(value, lift);
}

int chartLift(double largest)
{
    if (!std::isfinite(largest) || largest <= 0)
        return 0;
    // Largest values below 20 give no lift; 399 gives 19.
    return static_cast<int>(std::floor(largest / 20));
}

TouchedIndicator defaultTouchedIndicators(double lineWidth)
{
    return { std::max(lineWidth * 2, 2.0), std::max(lineWidth * 4, 4.0) };
}

std::vector<LineSeries> buildLineBarDataList(
    const std::vector<std::vector<QPointF>> &series, const std::vector<int> &colorTypes, double lineWidth)
{
    std::vector<LineSeries> out;
    for (size_t i = 0; i < series.size(); ++i) {
        LineSeries s;
        s.points = series[i];
        // A series beyond the end of colorTypes takes type 0.
        s.colorType = i < colorTypes.size() ? colorTypes[i] : 0;
        s.width = lineWidth;
        s.dotRadius = lineWidth + 1;
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<CurveSegment> curveSegments(const std::vector<QPointF> &pts, double smoothness, double threshold)
{
    std::vector<CurveSegment> out;
    if (pts.size() < 2)
        return out;
    // The tangent at the previous point, carried from one round to the next. Starting at zero puts
    // the first control point on the first point itself.
    QPointF temp(0, 0);
    for (size_t i = 1; i < pts.size(); ++i) {
        const QPointF current = pts[i];
        const QPointF previous = pts[i - 1];
        // The last point is its own next, so its differences are zero and its tangent goes flat.
        const QPointF next = pts[std::min(i + 1, pts.size() - 1)];
        const QPointF c1 = previous + temp;
        // For x at 0, 50 and 100 with smoothness 0.28 this is 14, so the control points around 50
        // lie at 36 and 64.
        temp = ((next - previous) / 2) * smoothness;
        // Flat tangents where neighbours are close, so the curve never swings past a point.
        if (std::fabs(next.y() - current.y()) <= threshold
            || std::fabs(current.y() - previous.y()) <= threshold)
            temp.setY(0);
        if (std::fabs(next.x() - current.x()) <= threshold
            || std::fabs(current.x() - previous.x()) <= threshold)
            temp.setX(0);
        out.push_back({ c1, current - temp, current });
    }
    return out;
}

bool yearLabelShown(int year, int firstYear, int lastYear)
{
    const int d = lastYear - firstYear;
    if (d <= 5)
        return true;
    const int k = d <= 10 ? 6 : d <= 20 ? 7 : 8;
    // 2010 to 2023 is a span of 13, so k is 7 and the step ceil(13 / 5) = 3: labels at 2010, 2013,
    // 2016, 2019, 2022 and 2023.
    const int step = static_cast<int>(std::ceil(static_cast<double>(d) / (k - 2)));
    if (year == firstYear || year == lastYear)
        return true;
    return year < lastYear && (year - firstYear) % step == 0;
}
