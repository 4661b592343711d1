/*
 * Draws the bar and line charts with a caller's painter and works out where the spots of a line
 * chart lie. Both paint functions first compute a layout from the input and size, then map values
 * through it for the grid, titles, shapes and tooltip, in that order, so later parts cover earlier
 * ones. Nothing is kept between calls. A view that hit-tests with the same input and size
 * therefore gets the positions that were painted.
 */
#include "ui/statistics/charts/period_chart_painting.h"

#include "ui/base/ui_base.h"
#include "ui/v2/styles/colors_v2.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTitleGap = 6; // bottom titles from the axis
constexpr double kLeftGap = 4; // left titles from the plot
constexpr double kLineLeft = 45;
constexpr double kLineBottom = 22;
constexpr double kMonthRight = 22;
constexpr double kLineTop = 8;

QFont sized(double size)
{
    TextStyle s;
    s.size = size;
    return s.font();
}

void drawGrid(QPainter &p, const QRectF &plot, double interval, double min, double max,
    const std::function<double(double)> &yOf, const QColor &hint)
{
    p.setPen(QPen(colorWithOpacity(hint, 0.4), 0.4));
    for (double v : gridLineValues(interval, min, max)) {
        const double y = yOf(v);
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
}

// Writes the value titles right-aligned, 4 short of the plot's left edge, each centred on the
// height that yOf gives its value. Titles with empty text are passed over.
void drawLeftTitles(QPainter &p, const QRectF &plot, double interval, double min, double max,
    const std::function<double(double)> &yOf, const QColor &color)
{
    const LeftChartTitles titles = buildLeftChartTitle(interval > 0 ? interval : 0, min, max);
    const QFont font = sized(10);
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(color);
    const int n = static_cast<int>(titles.titles.size());
    for (int i = 0; i < n; ++i) {
        const auto &t = titles.titles[i];
        if (t.text.isEmpty())
            continue;
        const double y = yOf(t.value);
        // An axis end that is not on the interval gives way to a neighbour too close to read.
        const bool end = i == 0 || i == n - 1;
        // The tolerance absorbs rounding in multiples of the interval. An interval of 0 makes
        // remainder return NaN, the comparison fails, and an end title then counts as off the
        // interval.
        const bool onInterval = std::fabs(std::remainder(t.value, interval)) < 1e-6;
        if (end && !onInterval) {
            // The neighbour lies one step inwards from the end. With interval 100 and an end at
            // 230, the 230 title is dropped when it stands less than one text height from 200. A
            // lone title has no neighbour within range and is drawn.
            const int near = i == 0 ? 1 : n - 2;
            if (near >= 0 && near < n && std::fabs(yOf(titles.titles[near].value) - y) < fm.height())
                continue;
        }
        const QRectF box(plot.left() - titles.reservedWidth, y - fm.height() / 2,
            titles.reservedWidth - kLeftGap, fm.height());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, t.text);
    }
}

void drawTooltip(QPainter &p, const QRectF &box, const QString &text)
{
    p.setPen(Qt::NoPen);
    // fromRgba keeps the alpha part of the constant; the plain QColor constructor from a QRgb
    // would make the box opaque.
    p.setBrush(QColor::fromRgba(charttooltip::kBackground));
    p.drawRoundedRect(box, charttooltip::kRadius, charttooltip::kRadius);
    p.setPen(Qt::white);
    p.setFont(sized(charttooltip::kFontSize));
    p.drawText(box.adjusted(charttooltip::kPaddingX, charttooltip::kPaddingY, -charttooltip::kPaddingX,
                   -charttooltip::kPaddingY),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
}

QSizeF tooltipTextSize(const QString &text)
{
    // Font and word wrap must match drawTooltip, or the text would break differently from the box
    // measured for it. The height of 10000 is just room enough for wrapping at the maximum width.
    const QFontMetricsF fm(sized(charttooltip::kFontSize));
    const QRectF r = fm.boundingRect(
        QRectF(0, 0, charttooltip::kMaxWidth, 10000), Qt::AlignLeft | Qt::TextWordWrap, text);
    return r.size();
}
} // namespace

// The hint colour is copied out of the theme, so a look goes stale when the theme changes. The
// views make a new one at each paint.
PeriodChartLook PeriodChartLook::fromTheme(const AppTheme &theme)
{
    PeriodChartLook look;
    look.hint = theme.color(ColorRole::Hint);
    look.billColor = [](int type, bool dark) { return getBillColor(type, dark); };
    return look;
}

void paintPeriodBars(QPainter &p, const PeriodBarInput &input, const std::vector<BarGroup> &groups,
    int touchedIndex, const PeriodChartLook &look, QSizeF size)
{
    // Computed from the same arguments as PeriodBarView::layout, which keeps the drawn rods and
    // the touch areas in step.
    const PeriodBarLayout l = layoutBars(input, groups, size);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const auto yOf = [&l](double v) { return l.valueY(v); };
    drawGrid(p, l.plot, input.gridInterval, l.range.min, l.range.max, yOf, look.hint);
    // Input with configs gets neither left titles nor, further down, the left axis line; the grid
    // and the bottom line are drawn in both cases.
    if (!input.configs)
        drawLeftTitles(p, l.plot, input.gridInterval, l.range.min, l.range.max, yOf, look.hint);

    const QPen border(colorWithOpacity(look.hint, 0.6), 0.4);
    p.setPen(border);
    p.drawLine(l.plot.bottomLeft(), l.plot.bottomRight());
    if (!input.configs)
        p.drawLine(l.plot.topLeft(), l.plot.bottomLeft());

    p.setPen(Qt::NoPen);
    for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
        const BarGroup &group = groups[g];
        for (int r = 0; r < static_cast<int>(group.rods.size()); ++r) {
            const BarRod &rod = group.rods[r];
            // A series without an entry in colorTypes falls back to type 0 instead of reading past
            // the end.
            const int type
                = rod.series < static_cast<int>(input.colorTypes.size()) ? input.colorTypes[rod.series] : 0;
            QColor color;
            switch (rod.paint) {
            case BarRod::Paint::touched:
                color = look.billColor(type, true);
                break;
            case BarRod::Paint::faded:
                color = colorWithOpacity(look.hint, 0.3);
                break;
            case BarRod::Paint::series:
                color = look.billColor(type, false);
                break;
            }
            QRectF rect = l.rodRect(group, g, r);
            // A zero rod still shows as a hairline, so an empty day reads as a day.
            if (rect.height() < 1)
                rect.setTop(rect.bottom() - 1);
            // One of the two corner values is expected to be zero, so the sum is whichever is set.
            // The limit keeps the arcs inside the rod: corner 4 on a rod 6 wide gives 3, and on a
            // hairline 1 high gives 1.
            const double radius
                = std::min({ rod.corners.topLeft + rod.corners.bottomLeft, rect.width() / 2, rect.height() });
            CornerRadii radii;
            // A set top corner rounds the two upper corners; otherwise the lower two are rounded,
            // so the opposite end of the rod stays square.
            if (rod.corners.topLeft > 0)
                radii.topLeft = radii.topRight = radius;
            else
                radii.bottomLeft = radii.bottomRight = radius;
            p.setBrush(color);
            p.drawPath(roundedPath(rect, radii));
        }
    }

    if (showsBottomTitles(input)) {
        const QFont font = sized(10);
        const QFontMetricsF fm(font);
        p.setFont(font);
        p.setPen(look.hint);
        for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
            const QString text = bottomLabel(input, g);
            if (text.isEmpty())
                continue;
            const double centre = l.groupLeft[g] + groups[g].width() / 2;
            // The 2 extra pixels are slack around the measured text. The box is centred on the
            // group, so a label wider than its bars sticks out equally on both sides.
            const double w = fm.horizontalAdvance(text) + 2;
            p.drawText(
                QRectF(centre - w / 2, l.plot.bottom() + kTitleGap, w, fm.height()), Qt::AlignCenter, text);
        }
    }

    // The tooltip comes last so that it covers rods and titles. An index outside the groups, such
    // as -1 for no touch, draws none.
    if (touchedIndex >= 0 && touchedIndex < static_cast<int>(groups.size())) {
        const QString text = barTooltipText(input, groups[touchedIndex]);
        const QRectF box = tooltipRect(l, groups[touchedIndex], touchedIndex, tooltipTextSize(text), size);
        drawTooltip(p, box, text);
    }
    p.restore();
}

// Scales a value point into the plot, with y turned over because painter coordinates grow
// downwards. With a range of 0 to 200, plot bottom 100 and height 80, the value 50 lands at 100 -
// 0.25 * 80 = 80. When all x are equal the point goes to the middle; a y range without extent puts
// it on the bottom.
QPointF PeriodLineLayout::map(QPointF v) const
{
    const double sx = maxX - minX > 0 ? (v.x() - minX) / (maxX - minX) : 0.5;
    const double sy = maxY - minY > 0 ? (v.y() - minY) / (maxY - minY) : 0;
    return QPointF(plot.left() + sx * plot.width(), plot.bottom() - sy * plot.height());
}

PeriodLineLayout layoutLines(const PeriodLineInput &input, QSizeF size)
{
    PeriodLineLayout l;
    const bool monthly = input.kind == PeriodLineInput::Kind::monthly;
    // The strip for bottom titles is reserved for the monthly kind, and otherwise when the filter
    // has both a year and a month. Without it the plot reaches down to the chart's edge.
    const bool bottom = monthly || (input.dateFilter.year >= 1 && input.dateFilter.month > 0);
    const double right = monthly ? kMonthRight : 0;
    // A monthly chart of 360 by 120 gets a plot 360 - 45 - 22 = 293 wide and 120 - 22 - 8 = 90
    // high. A size too small for the margins gives an extent of zero, not a negative one.
    l.plot = QRectF(kLineLeft, kLineTop, std::max(0.0, size.width() - kLineLeft - right),
        std::max(0.0, size.height() - (bottom ? kLineBottom : 0) - kLineTop));
    bool first = true;
    for (const LineSeries &s : input.series) {
        for (const QPointF &pt : s.points) {
            // A NaN or infinite value would spoil the extremes for the whole chart, so it has no
            // say in the range.
            if (!std::isfinite(pt.y()))
                continue;
            // The first finite point replaces the default 0 to 1 range. Without this, the minimum
            // could never rise above 0 nor the maximum fall below 1 on the x axis.
            if (first) {
                l.minX = l.maxX = pt.x();
                l.minY = l.maxY = pt.y();
                first = false;
            }
            l.minX = std::min(l.minX, pt.x());
            l.maxX = std::max(l.maxX, pt.x());
            l.minY = std::min(l.minY, pt.y());
            l.maxY = std::max(l.maxY, pt.y());
        }
    }
    // The value axis starts at zero (or below it for a negative balance) and
    // reaches the builder's extremes: a line of one month or year must not
    // magnify its smallest value into the bottom of the chart.
    if (!first) {
        // Points from 300 to 500 give an axis from 0 to 500; a lowest balance of -50 moves the
        // bottom to -50. With no finite point this is skipped and the default range stays.
        l.minY = std::min({ l.minY, input.smallest, 0.0 });
        l.maxY = std::max({ l.maxY, input.largest, 0.0 });
    }
    if (!(l.maxY - l.minY > 0))
        l.maxY = l.minY + 1; // a flat chart: the line lies on the bottom
    return l;
}

// Compares x with the spots of the first series alone; the painter applies the resulting index to
// the other series too. The distance is horizontal, so the height of the touch does not matter.
int hitSpot(const PeriodLineLayout &layout, const PeriodLineInput &input, double x)
{
    if (input.series.empty())
        return -1;
    const auto &points = input.series[0].points;
    int best = -1;
    double bestDistance = 10; // spots are touched within 10 along the axis
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        const double d = std::fabs(layout.map(points[i]).x() - x);
        // The limit shrinks to the best distance so far, and a tie goes to the later spot: with
        // spots at 100 and 110, a touch at 105 selects the second.
        if (d <= bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void paintPeriodLines(
    QPainter &p, const PeriodLineInput &input, int touchedSpot, const PeriodChartLook &look, QSizeF size)
{
    const PeriodLineLayout l = layoutLines(input, size);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Only the height is wanted here, so any x would do; minX merely fills the argument.
    const auto yOf = [&l](double v) { return l.map(QPointF(l.minX, v)).y(); };
    drawGrid(p, l.plot, input.gridInterval, l.minY, l.maxY, yOf, look.hint);
    drawLeftTitles(p, l.plot, input.gridInterval, l.minY, l.maxY, yOf, look.hint);
    p.setPen(QPen(colorWithOpacity(look.hint, 0.4), 0.4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(l.plot);

    for (const LineSeries &s : input.series) {
        // The code below takes front() and back() of the points, which needs at least one.
        if (s.points.empty())
            continue;
        const QColor color = look.billColor(s.colorType, false);
        std::vector<QPointF> pts;
        // The points are converted to pixels before smoothing, so the overshoot threshold is
        // compared with pixel distances, not with amounts of money.
        pts.reserve(s.points.size());
        for (const QPointF &v : s.points)
            pts.push_back(l.map(v));
        QPainterPath curve(pts.front());
        for (const CurveSegment &seg : curveSegments(pts, s.smoothness, s.overshootThreshold))
            curve.cubicTo(seg.c1, seg.c2, seg.to);
        // The fill is the curve closed along the plot's bottom edge. That edge stands for minY, so
        // with a negative minimum the fill reaches below the zero level.
        QPainterPath area = curve;
        area.lineTo(QPointF(pts.back().x(), l.plot.bottom()));
        area.lineTo(QPointF(pts.front().x(), l.plot.bottom()));
        area.closeSubpath();
        // Area, curve and dots are painted in this order so the translucent fill does not tint the
        // line, nor the line cross the dots.
        p.setPen(Qt::NoPen);
        p.setBrush(colorWithOpacity(color, s.areaOpacity));
        p.drawPath(area);
        QPen pen(color, s.width);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (const QPointF &pt : pts)
            p.drawEllipse(pt, s.dotRadius, s.dotRadius);
        // Checked for each series, since one may have fewer points than the first. The indicator
        // dot is filled with the brush still set from the plain dots.
        if (touchedSpot >= 0 && touchedSpot < static_cast<int>(pts.size())) {
            const TouchedIndicator ind = defaultTouchedIndicators(s.width);
            p.setPen(QPen(color, ind.lineWidth));
            p.drawLine(QPointF(pts[touchedSpot].x(), l.plot.bottom()), pts[touchedSpot]);
            p.setPen(Qt::NoPen);
            p.drawEllipse(pts[touchedSpot], ind.dotRadius, ind.dotRadius);
        }
    }

    const QFont font = sized(10);
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(look.hint);
    if (!input.series.empty()) {
        for (const auto &[index, text] : lineBottomLabels(input)) {
            // The label indexes are used unchecked, so lineBottomLabels must return positions that
            // exist in the first series.
            const double cx = l.map(input.series[0].points[index]).x();
            const double w = fm.horizontalAdvance(text) + 2;
            p.drawText(
                QRectF(cx - w / 2, l.plot.bottom() + kTitleGap, w, fm.height()), Qt::AlignCenter, text);
        }
    }

    if (touchedSpot >= 0 && !input.series.empty()
        && touchedSpot < static_cast<int>(input.series[0].points.size())) {
        const QString text = lineTooltipText(input, touchedSpot);
        // The box goes above the highest touched spot among the series; higher means a smaller y,
        // hence the minimum. A series too short for the index is left out.
        double top = l.plot.bottom();
        for (const LineSeries &s : input.series)
            if (touchedSpot < static_cast<int>(s.points.size()))
                top = std::min(top, l.map(s.points[touchedSpot]).y());
        const QSizeF t = tooltipTextSize(text);
        const double w = t.width() + 2 * charttooltip::kPaddingX;
        const double h = t.height() + 2 * charttooltip::kPaddingY;
        const double cx = l.map(input.series[0].points[touchedSpot]).x();
        // The box is centred on the spot and then pushed back inside the chart: width 100 at
        // centre 30 would start at -20 and starts at 0. The inner max keeps the upper bound from
        // falling below 0 when the box is larger than the chart, since std::clamp requires ordered
        // bounds.
        const QRectF box(std::clamp(cx - w / 2, 0.0, std::max(0.0, size.width() - w)),
            std::clamp(top - charttooltip::kMargin - h, 0.0, std::max(0.0, size.height() - h)), w, h);
        drawTooltip(p, box, text);
    }
    p.restore();
}
