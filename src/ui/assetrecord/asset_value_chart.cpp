/*
 * Paints a line chart of labelled values and lets the pointer pick a point of it. ChartTicks::of
 * turns the values into round axis bounds, and paintAssetValueChart scales the points to them.
 * Painting and hit testing derive the plot area from the same insets, so the picked index fits the
 * drawn point; both must be given the same look. The widget holds points, look and selected index,
 * and repaints when one of them changes.
 */
#include "ui/assetrecord/asset_value_chart.h"

#include "utils/date_utils.h"
#include "widgetkit/widget_kit_helper.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// Aims at about four intervals and rounds the step up to 1, 2, 2.5, 5 or 10 times a power of ten.
// Values from 130 to 870 give a raw step of 185, so the step is 200 and the axis runs from 0 to
// 1000.
ChartTicks ChartTicks::of(const std::vector<AssetChartPoint> &points)
{
    if (points.empty())
        return {};
    double lo = points.front().value;
    double hi = lo;
    for (const AssetChartPoint &pt : points) {
        lo = std::min(lo, pt.value);
        hi = std::max(hi, pt.value);
    }
    // Equal values would give a step of 0, whose logarithm is not finite. A tenth of the value,
    // but at least 1, is added on both sides: 500 becomes 450 to 550, with a step of 25.
    if (lo == hi) {
        const double pad = std::max(1.0, std::fabs(lo) * 0.1);
        lo -= pad;
        hi += pad;
    }
    const double raw = (hi - lo) / 4;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double step = mag;
    for (double m : { 1.0, 2.0, 2.5, 5.0, 10.0 })
        if (m * mag >= raw) {
            step = m * mag;
            break;
        }
    ChartTicks t;
    t.step = step;
    t.min = std::floor(lo / step) * step;
    t.max = std::ceil(hi / step) * step;
    return t;
}

namespace {
QRectF plotOf(const QRectF &rect, const AssetValueChartLook &look)
{
    return rect.adjusted(look.insetLeft, look.insetTop, -look.insetRight, -look.insetBottom);
}

// A single point sits in the middle, which also avoids dividing by n - 1 = 0. Three points in a
// plot 200 wide lie at 0, 100 and 200 from its left edge.
double xOf(const QRectF &plot, int i, int n)
{
    return n <= 1 ? plot.center().x() : plot.left() + plot.width() * i / (n - 1);
}
} // namespace

// Reverses xOf. With 5 points and a plot 400 wide starting at 54, x = 270 gives 216 / 400 * 4 =
// 2.16 and so index 2. Positions outside the plot are clamped to the first or last point.
std::optional<int> nearestChartPoint(const QRectF &rect, int count, double x, const AssetValueChartLook &look)
{
    if (count <= 0)
        return std::nullopt;
    const QRectF plot = plotOf(rect, look);
    if (count == 1)
        return 0;
    const double t = (x - plot.left()) / plot.width() * (count - 1);
    return std::clamp(int(std::lround(t)), 0, count - 1);
}

void paintAssetValueChart(QPainter &p, const QRectF &rect, const std::vector<AssetChartPoint> &points,
    std::optional<int> selected, const AssetValueChartLook &look)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QFont small = p.font();
    small.setPixelSize(10);
    p.setFont(small);
    if (points.empty()) {
        p.setPen(look.axisText);
        p.drawText(rect, Qt::AlignCenter, look.emptyText);
        p.restore();
        return;
    }
    const QRectF plot = plotOf(rect, look);
    const ChartTicks ticks = ChartTicks::of(points);
    // Screen y grows downwards, so the value is measured up from the plot's bottom, which stands
    // for ticks.min. The range is never 0 here, as ChartTicks::of widens equal values.
    const auto yOf
        = [&](double v) { return plot.bottom() - (v - ticks.min) / (ticks.max - ticks.min) * plot.height(); };
    QPen grid(look.grid, 1, Qt::DashLine);
    // The extra half step keeps the top line when repeated adding ends slightly above ticks.max.
    for (double v = ticks.min; v <= ticks.max + ticks.step / 2; v += ticks.step) {
        const double y = yOf(v);
        p.setPen(grid);
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(look.axisText);
        // Adding up steps can leave a tiny remainder where 0 is meant; anything below a millionth
        // of a step is labelled as 0.
        p.drawText(QRectF(rect.left(), y - 8, look.insetLeft - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
            WidgetKitHelper::beautyValue(std::fabs(v) < ticks.step / 1e6 ? 0 : v));
    }
    const int n = int(points.size());
    QPainterPath line;
    for (int i = 0; i < n; ++i) {
        const QPointF pt(xOf(plot, i, n), yOf(points[i].value));
        if (i == 0)
            line.moveTo(pt);
        else
            line.lineTo(pt);
    }
    // Closes the line down to the plot's bottom, which is the lowest tick and not necessarily 0.
    // One point alone spans no area.
    if (look.areaFill && n > 1) {
        QPainterPath area = line;
        area.lineTo(xOf(plot, n - 1, n), plot.bottom());
        area.lineTo(xOf(plot, 0, n), plot.bottom());
        area.closeSubpath();
        QLinearGradient g(plot.topLeft(), plot.bottomLeft());
        QColor top = look.line;
        top.setAlpha(208);
        QColor bottom = look.line;
        bottom.setAlpha(0);
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.fillPath(area, g);
    }
    p.setPen(QPen(look.line, std::max(1.0, look.pointSize / 3)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    p.setPen(Qt::NoPen);
    p.setBrush(look.line);
    for (int i = 0; i < n; ++i)
        p.drawEllipse(QPointF(xOf(plot, i, n), yOf(points[i].value)), look.pointSize / 2, look.pointSize / 2);
    // The first, the middle and the last month.
    p.setPen(look.axisText);
    // Twelve points give the indexes 0, 5 and 11. With one or two points some coincide, and the
    // same text lands on the same place again.
    for (int i : { 0, (n - 1) / 2, n - 1 }) {
        const double x = xOf(plot, i, n);
        const Qt::Alignment a = i == 0 ? Qt::AlignLeft : i == n - 1 ? Qt::AlignRight : Qt::AlignHCenter;
        // The box is 80 wide: the first label starts 4 left of its point, the last ends 4 right of
        // it, and the middle one is centred.
        const double left = a == Qt::AlignLeft ? x - 4 : a == Qt::AlignRight ? x - 76 : x - 40;
        p.drawText(QRectF(left, plot.bottom() + 4, 80, 16), a | Qt::AlignTop, points[i].label);
    }
    // An index that does not fit the points draws no crosshair.
    if (selected && *selected >= 0 && *selected < n) {
        const int i = *selected;
        const QPointF pt(xOf(plot, i, n), yOf(points[i].value));
        QColor cross = look.line;
        cross.setAlpha(200);
        QPen dash(cross, 1);
        dash.setDashPattern({ 4, 2 });
        p.setPen(dash);
        p.drawLine(QPointF(pt.x(), plot.top()), QPointF(pt.x(), plot.bottom()));
        p.drawLine(QPointF(plot.left(), pt.y()), QPointF(plot.right(), pt.y()));
        QFont tip = p.font();
        tip.setPixelSize(12);
        p.setFont(tip);
        const QString text = points[i].label + u'\n' + look.seriesTitle + QStringLiteral(": ")
            + formatMoney(points[i].value);
        const QRectF need = p.fontMetrics().boundingRect(QRect(0, 0, 240, 60), Qt::AlignLeft, text);
        QRectF box(pt.x() + 8, plot.top(), need.width() + 16, need.height() + 12);
        // A tooltip that would leave the chart flips to the point's left side: for a point at 300
        // and a box 116 wide, 308 to 424 becomes 176 to 292 if the chart ends at 400.
        if (box.right() > rect.right())
            box.moveRight(pt.x() - 8);
        p.setPen(Qt::NoPen);
        p.setBrush(look.tooltipBg);
        p.drawRoundedRect(box, 4, 4);
        p.setPen(look.tooltipText);
        p.drawText(box.adjusted(8, 6, -8, -6), Qt::AlignLeft | Qt::AlignTop, text);
    }
    p.restore();
}

AssetValueChartWidget::AssetValueChartWidget(QWidget *parent)
    : QWidget(parent)
{
    // Delivers move events without a pressed button, so hovering is enough to select.
    setMouseTracking(true);
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

// The selection is an index into the former points, so it is dropped with them.
void AssetValueChartWidget::setPoints(std::vector<AssetChartPoint> points, AssetValueChartLook look)
{
    _points = std::move(points);
    _look = std::move(look);
    _selected.reset();
    update();
}

// A ratio of 0 or less falls back to 2. The layout is then told to ask for the size again.
void AssetValueChartWidget::setRatio(double ratio)
{
    _ratio = ratio > 0 ? ratio : 2;
    updateGeometry();
}

// Repaints only when another point becomes the nearest, not on each pixel of movement.
void AssetValueChartWidget::selectAt(double x)
{
    const auto i = nearestChartPoint(QRectF(rect()), int(_points.size()), x, _look);
    if (i != _selected) {
        _selected = i;
        update();
    }
}

void AssetValueChartWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintAssetValueChart(p, QRectF(rect()), _points, _selected, _look);
}

void AssetValueChartWidget::mousePressEvent(QMouseEvent *e)
{
    selectAt(e->position().x());
}

void AssetValueChartWidget::mouseMoveEvent(QMouseEvent *e)
{
    selectAt(e->position().x());
}

void AssetValueChartWidget::leaveEvent(QEvent *)
{
    _selected.reset();
    update();
}
