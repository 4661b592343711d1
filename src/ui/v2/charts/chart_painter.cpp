#include "ui/v2/charts/chart_painter.h"

#include "core/chart/chart_geometry.h"
#include "ui/base/ui_base.h"
#include "ui/v2/styles/colors_v2.h"
#include "utils/date_utils.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using chartgeo::Bar;
using chartgeo::barRects;
using chartgeo::barSeries;
using chartgeo::Frame;
using chartgeo::gridValues;
using chartgeo::kYBand;
using chartgeo::linePoints;
using chartgeo::pointCentreX;
using chartgeo::pointStep;
using chartgeo::slotWidth;
using chartgeo::tooltipBox;
using chartgeo::valueY;
using chartgeo::xLabelIndices;
using chartgeo::xLabelLeft;
using chartgeo::yLabelText;

namespace {
QFont sizedFont(double size, int weight = 400)
{
    TextStyle s;
    s.size = size;
    s.weight = weight;
    return s.font();
}

std::vector<double> valuesOf(const std::vector<ChartDataPoint> &points, bool second)
{
    std::vector<double> out;
    out.reserve(points.size());
    for (const auto &pt : points)
        out.push_back(second ? pt.secondValue : pt.value);
    return out;
}

// A rectangle with only the value end's two corners rounded.
QPainterPath barPath(const QRectF &r, bool roundTop, double radius)
{
    radius = std::min({ radius, r.width() / 2, r.height() });
    CornerRadii radii;
    if (roundTop)
        radii.topLeft = radii.topRight = radius;
    else
        radii.bottomLeft = radii.bottomRight = radius;
    return roundedPath(r, radii);
}
} // namespace

ChartPainterLook ChartPainterLook::fromTheme(const AppTheme &theme)
{
    ChartPainterLook look;
    const QColor hint = theme.color(ColorRole::Hint);
    look.grid = colorWithOpacity(hint, 0.3);
    look.axis = theme.color(ColorRole::Divider);
    look.yLabel = hint;
    look.xLabel = theme.text(TextRole::BodySmall).color;
    // The light forms of the bill colours, whatever the theme.
    look.expense = getBillColor(0, false);
    look.income = getBillColor(1, false);
    look.balance = getBillColor(5, false);
    return look;
}

QColor ChartPainterLook::seriesColor(int billType) const
{
    switch (billType) {
    case kChartExpense:
        return expense;
    case kChartIncome:
        return income;
    case kChartBalance:
        return balance;
    default:
        return getBillColor(billType, false);
    }
}

ChartPainter::ChartPainter(ChartPainterLook look, std::vector<ChartDataPoint> points, ChartType chartType,
    int curBillType, std::optional<int> selectedIndex, double maxY, double minY)
    : _look(std::move(look))
    , _points(std::make_shared<const std::vector<ChartDataPoint>>(std::move(points)))
    , _chartType(chartType)
    , _curBillType(curBillType)
    , _selectedIndex(selectedIndex)
    , _maxY(maxY)
    , _minY(minY)
{
}

bool ChartPainter::shouldRepaint(const ChartPainter &old) const
{
    return _points != old._points || _chartType != old._chartType || _selectedIndex != old._selectedIndex
        || _curBillType != old._curBillType || _maxY != old._maxY || _minY != old._minY;
}

QString ChartPainter::tooltipHeading(const ChartDataPoint &point)
{
    if (const auto *text = std::get_if<QString>(&point.source))
        return *text;
    const auto &entry = std::get<std::shared_ptr<const TimeGroupStat>>(point.source);
    if (entry && entry->kind() == TimeGroupStat::Kind::day)
        return time2Date(static_cast<const DayStat &>(*entry).time);
    if (entry && entry->kind() == TimeGroupStat::Kind::month) {
        const auto &m = static_cast<const MonthStat &>(*entry);
        return QStringLiteral("%1-%2").arg(m.year).arg(m.month);
    }
    return point.label;
}

void ChartPainter::paint(QPainter &p, const QSizeF &size) const
{
    if (_points->empty())
        return;
    const Frame f { size.width(), size.height() };
    const double h = f.plotHeight();
    const double plotW = f.plotWidth();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    drawGridAndYLabels(p, f.width, h);
    const QPen axis(_look.axis, 1.2);
    p.setPen(axis);
    p.drawLine(QPointF(kYBand, 0), QPointF(kYBand, h));
    if (!(_curBillType == kChartBalance && _minY < 0))
        p.drawLine(QPointF(kYBand, h), QPointF(f.width, h));

    p.save();
    p.translate(kYBand, 0);
    if (_chartType == ChartType::line) {
        p.setClipRect(QRectF(12, 0, plotW - 24, h));
        drawLine(p, plotW, h);
    } else {
        drawBars(p, plotW, h);
    }
    p.restore();

    p.save();
    p.translate(kYBand, 0);
    drawXLabels(p, plotW, h);
    if (_selectedIndex && *_selectedIndex >= 0 && *_selectedIndex < static_cast<int>(_points->size()))
        drawTooltip(p, *_selectedIndex, plotW, h);
    p.restore();
    p.restore();
}

void ChartPainter::drawGridAndYLabels(QPainter &p, double w, double h) const
{
    const QFont font = sizedFont(10);
    const QFontMetricsF fm(font);
    p.setFont(font);
    const auto values = gridValues(_minY, _maxY);
    for (int i = 0; i <= 4; ++i) {
        const double y = h - (h / 4) * i;
        p.setPen(QPen(_look.grid, 0.5));
        for (double x = kYBand; x < w; x += 16)
            p.drawLine(QPointF(x, y), QPointF(std::min(x + 10, w), y));
        const QString text = yLabelText(values[i]);
        const double tw = fm.horizontalAdvance(text);
        p.setPen(_look.yLabel);
        p.drawText(QRectF(kYBand - tw - 4, y - fm.height() / 2, tw + 1, fm.height()), Qt::AlignLeft, text);
    }
    if (_minY < 0 && _maxY > 0) {
        const double y0 = valueY(0, h, _minY, _maxY);
        p.setPen(QPen(_look.axis, 1.0));
        p.drawLine(QPointF(kYBand, y0), QPointF(w, y0));
    }
}

void ChartPainter::drawBars(QPainter &p, double plotW, double h) const
{
    const int n = static_cast<int>(_points->size());
    const double s = slotWidth(plotW, n);
    const auto series = barSeries(_curBillType, s);
    p.setPen(Qt::NoPen);
    for (size_t k = 0; k < series.size(); ++k) {
        const bool second = series.size() == 2 && k == 1;
        const int type = series.size() == 2 ? (second ? kChartIncome : kChartExpense) : _curBillType;
        p.setBrush(_look.seriesColor(type));
        for (const Bar &bar : barRects(valuesOf(*_points, second), s, series[k], h, _minY, _maxY))
            p.drawPath(barPath(bar.rect, bar.roundTop, series[k].width / 2));
    }
}

void ChartPainter::drawLine(QPainter &p, double plotW, double h) const
{
    if (_curBillType == kChartBoth) {
        drawLineSet(p, valuesOf(*_points, false), _look.expense, plotW, h);
        drawLineSet(p, valuesOf(*_points, true), _look.income, plotW, h);
    } else {
        drawLineSet(p, valuesOf(*_points, false), _look.seriesColor(_curBillType), plotW, h);
    }
}

void ChartPainter::drawLineSet(
    QPainter &p, const std::vector<double> &values, const QColor &color, double plotW, double h) const
{
    const auto pts = linePoints(values, plotW, h, _minY, _maxY);
    if (pts.empty())
        return;
    const double d = pointStep(plotW, static_cast<int>(pts.size())) / 2;
    QPainterPath curve(pts.front());
    for (size_t i = 1; i < pts.size(); ++i) {
        const QPointF a = pts[i - 1], b = pts[i];
        curve.cubicTo(QPointF(a.x() + d, a.y()), QPointF(b.x() - d, b.y()), b);
    }
    QPainterPath area(QPointF(pts.front().x(), h));
    area.lineTo(pts.front());
    area.connectPath(curve);
    area.lineTo(QPointF(pts.back().x(), h));
    area.closeSubpath();
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, h));
    gradient.setColorAt(0, colorWithOpacity(color, 0.5));
    gradient.setColorAt(1, colorWithOpacity(color, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawPath(area);
    QPen line(color, 1.0);
    line.setCapStyle(Qt::RoundCap);
    line.setJoinStyle(Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (const QPointF &pt : pts)
        p.drawEllipse(pt, 1.8, 1.8);
}

void ChartPainter::drawXLabels(QPainter &p, double plotW, double h) const
{
    const int n = static_cast<int>(_points->size());
    const QFont font = sizedFont(10);
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(_look.xLabel);
    const bool bar = _chartType == ChartType::bar;
    for (int i : xLabelIndices(n, slotWidth(plotW, n))) {
        const QString &text = (*_points)[i].label;
        const double tw = fm.horizontalAdvance(text);
        const double left = xLabelLeft(i, n, pointCentreX(i, n, plotW, bar), tw, plotW);
        p.drawText(QRectF(left, h + 4, tw + 1, fm.height()), Qt::AlignLeft, text);
    }
}

void ChartPainter::drawTooltip(QPainter &p, int index, double plotW, double h) const
{
    const ChartDataPoint &pt = (*_points)[index];
    const int n = static_cast<int>(_points->size());
    const double cx = pointCentreX(index, n, plotW, _chartType == ChartType::bar);
    const double anchor = _curBillType == kChartBoth ? std::max(pt.value, pt.secondValue) : pt.value;
    const QString heading = tooltipHeading(pt);
    const QString amount = _curBillType == kChartBoth
        ? _look.spendText + QStringLiteral(": ") + formatMoney(pt.value) + QLatin1Char('\n')
            + _look.incomeText + QStringLiteral(": ") + formatMoney(pt.secondValue)
        : formatMoney(pt.value);
    const QFont headFont = sizedFont(10);
    const QFont amountFont = sizedFont(11, 700);
    const QFontMetricsF hm(headFont), am(amountFont);
    const QStringList lines = amount.split(QLatin1Char('\n'));
    double amountW = 0;
    for (const QString &l : lines)
        amountW = std::max(amountW, am.horizontalAdvance(l));
    const double lineH = 11 * 1.5; // line height 1.5 of the 11-point amount
    const double amountH = lineH * lines.size();
    const double headH = hm.height();
    const QRectF box = tooltipBox(cx, valueY(anchor, h, _minY, _maxY),
        std::max(hm.horizontalAdvance(heading), amountW), headH + amountH, plotW);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0xFF282C35));
    p.drawRoundedRect(box, 8, 8);
    p.setPen(QPen(QColor(255, 255, 255, qRound(0.12 * 255)), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 8, 8);
    p.setPen(Qt::white);
    p.setFont(headFont);
    p.drawText(QRectF(box.left() + 8, box.top() + 8, box.width(), headH), Qt::AlignLeft, heading);
    p.setFont(amountFont);
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRectF(box.left() + 8, box.top() + 8 + headH + 2 + i * lineH, box.width(), lineH),
            Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
}
