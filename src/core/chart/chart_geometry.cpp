/*
 * Turns chart values into plot coordinates for bars, lines, grid, labels and tooltip. y grows
 * downwards, and valueY is the one mapping from value to height that bars and lines share.
 * Horizontally, bars use equal slots and lines use equal steps between points, both inside the
 * inset. The functions keep no state, so one drawing must pass the same sizes and range to each of
 * them.
 */
#include "core/chart/chart_geometry.h"

#include "core/chart/time_chart_data.h"
#include "utils/date_utils.h"

#include <algorithm>
#include <cmath>

namespace chartgeo {

// With h 200 and a range of 0 to 20, the value 5 gives r 0.25 and y 150. A flat range would divide
// by zero, so its values lie on the bottom edge.
double valueY(double v, double h, double minY, double maxY)
{
    const double r = maxY == minY ? 0 : (v - minY) / (maxY - minY);
    return h - r * h;
}

std::vector<double> gridValues(double minY, double maxY)
{
    std::vector<double> out;
    // Five values, both ends included: a range of 0 to 100 gives 0, 25, 50, 75, 100.
    for (int i = 0; i <= 4; ++i)
        out.push_back(minY + (maxY - minY) / 4 * i);
    return out;
}

QString yLabelText(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    const QString raw = formatChartValue(v);
    QString text;
    for (const QChar c : raw) {
        const ushort u = c.unicode();
        if ((u >= '0' && u <= '9') || u == '.' || u == '-' || (u >= 'a' && u <= 'z')
            || (u >= 'A' && u <= 'Z'))
            text.append(c);
    }
    const int dot = text.indexOf(QStringLiteral(".0"));
    if (dot >= 0)
        text.remove(dot, 2);
    return text;
}

double slotWidth(double plotWidth, int n)
{
    // A plot 332 wide leaves 300 inside the insets, so 10 bars get 30 each.
    return n > 0 ? (plotWidth - 2 * kInset) / n : 0;
}

double pointStep(double plotWidth, int n)
{
    // n points have n - 1 gaps: 11 points on a plot 332 wide are 30 apart. A single point has no
    // gap and stays at the left inset.
    return n < 2 ? 0 : (plotWidth - 2 * kInset) / (n - 1);
}

std::vector<int> xLabelIndices(int n, double slot)
{
    std::vector<int> out;
    if (n <= 0)
        return out;
    // Keeps labels about 30 apart. With 30 points and a slot of 12, k is 3 and the indices are 0,
    // 3, up to 27, then 29, because the last one is drawn regardless of k.
    const int k = (n <= 12 || slot >= 30) ? 1 : static_cast<int>(std::ceil(30 / std::max(slot, 1e-9)));
    for (int i = 0; i < n; ++i) {
        if (i == 0 || i == n - 1 || i % k == 0)
            out.push_back(i);
    }
    return out;
}

double pointCentreX(int i, int n, double plotWidth, bool bar)
{
    if (bar) {
        const double s = slotWidth(plotWidth, n);
        // Bars are centred in their slot: with slots of 30, bar 2 lies at 16 + 60 + 15 = 91.
        return kInset + i * s + s / 2;
    }
    return kInset + i * pointStep(plotWidth, n);
}

double xLabelLeft(int i, int n, double centre, double textWidth, double plotWidth)
{
    double left = centre - textWidth / 2;
    if (i == 0)
        left = std::max(left, 0.0);
    if (i == n - 1)
        left = std::min(left, plotWidth - textWidth);
    return left;
}

std::vector<BarSeries> barSeries(int curBillType, double slot)
{
    if (curBillType != kChartBoth)
        return { BarSeries { 6, 0 } };
    // The pair shares at most 6 and meets at the slot's centre. A slot of 20 gives width 3 and
    // shifts of -1.5 and 1.5; a slot of 4 gives width 2 and shifts of -1 and 1.
    const double w = std::min(slot, 6.0) / 2;
    return { BarSeries { w, -w / 2 }, BarSeries { w, w / 2 } };
}

std::vector<Bar> barRects(const std::vector<double> &values, double slot, const BarSeries &series,
    double plotHeight, double minY, double maxY)
{
    std::vector<Bar> out;
    // Bars grow from the zero line: positive ones end there, negative ones start there and hang
    // down.
    const double base = valueY(0, plotHeight, minY, maxY);
    for (int i = 0; i < static_cast<int>(values.size()); ++i) {
        const double v = values[i];
        const double t = valueY(v, plotHeight, minY, maxY);
        const double top = v >= 0 ? t : base;
        const double bottom = v >= 0 ? base : t;
        // Bars lower than 0.1 are dropped, so the result can be shorter than values. Use
        // Bar::index, not the position, to get back to the value.
        if (bottom - top < 0.1)
            continue;
        const double left = i * slot + kInset + (slot - series.width) / 2 + series.shift;
        out.push_back(Bar { QRectF(left, top, series.width, bottom - top), v >= 0, i });
    }
    return out;
}

std::vector<QPointF> linePoints(
    const std::vector<double> &values, double plotWidth, double plotHeight, double minY, double maxY)
{
    const double step = pointStep(plotWidth, static_cast<int>(values.size()));
    std::vector<QPointF> out;
    for (int i = 0; i < static_cast<int>(values.size()); ++i)
        out.emplace_back(kInset + i * step, valueY(values[i], plotHeight, minY, maxY));
    return out;
}

QRectF tooltipBox(double centreX, double anchorY, double textWidth, double textHeight, double plotWidth)
{
    // The anchor is kept at 50 or lower on the plot to leave room above it. With a text height of
    // 20 the box is 38 high, and an anchor of 20 becomes 50, which puts the top at 0.
    const double y = std::max(anchorY, kTooltipMinAnchor);
    const double w = textWidth + 16;
    const double h = textHeight + 18;
    double left = centreX - w / 2;
    // A box that would cross an edge is set 4 away from it: 100 wide and centred at 10, it would
    // start at -40 and starts at 4 instead.
    if (left < 0)
        left = 4;
    if (left + w > plotWidth)
        left = plotWidth - w - 4;
    return QRectF(left, y - h - 12, w, h);
}

} // namespace chartgeo
