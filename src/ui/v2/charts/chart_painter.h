#pragma once

#include "core/chart/time_chart_data.h"
#include "ui/theme/app_theme.h"

#include <QColor>
#include <QSizeF>

#include <optional>
#include <vector>

class QPainter;

// Colours and texts the time chart's painter reads, resolved from one theme.
struct ChartPainterLook {
    QColor grid; // hint at 30 %
    QColor axis; // divider
    QColor yLabel; // hint
    QColor xLabel; // small body style
    QColor expense;
    QColor income;
    QColor balance;
    QString spendText;
    QString incomeText;

    static ChartPainterLook fromTheme(const AppTheme &theme);
    QColor seriesColor(int billType) const;
};

// Draws the time chart: dashed grid with Y labels, axes, a zero line when
// the range crosses 0, bars or smooth lines, X labels and the tooltip.
class ChartPainter {
public:
    ChartPainter(ChartPainterLook look, std::vector<ChartDataPoint> points, ChartType chartType,
        int curBillType, std::optional<int> selectedIndex, double maxY, double minY);

    void paint(QPainter &p, const QSizeF &size) const;
    bool shouldRepaint(const ChartPainter &old) const;

    const std::vector<ChartDataPoint> &points() const { return *_points; }

    // Heading of the tooltip: the day or month of the point's source.
    static QString tooltipHeading(const ChartDataPoint &point);

private:
    void drawGridAndYLabels(QPainter &p, double w, double h) const;
    void drawBars(QPainter &p, double plotW, double h) const;
    void drawLine(QPainter &p, double plotW, double h) const;
    void drawLineSet(
        QPainter &p, const std::vector<double> &values, const QColor &color, double plotW, double h) const;
    void drawXLabels(QPainter &p, double plotW, double h) const;
    void drawTooltip(QPainter &p, int index, double plotW, double h) const;

    ChartPainterLook _look;
    std::shared_ptr<const std::vector<ChartDataPoint>> _points;
    ChartType _chartType;
    int _curBillType;
    std::optional<int> _selectedIndex;
    double _maxY;
    double _minY;
};
