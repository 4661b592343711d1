#pragma once

#include "core/statistics/period_bar_model.h"
#include "core/statistics/period_chart_builders.h"
#include "ui/theme/app_theme.h"

#include <QColor>
#include <QSizeF>

#include <functional>

class QPainter;

// Colours the period charts read from one theme at paint time.
struct PeriodChartLook {
    QColor hint;
    // Bill colour of a series' colour type, normal or dark variant.
    std::function<QColor(int colorType, bool dark)> billColor;

    static PeriodChartLook fromTheme(const AppTheme &theme);
};

// Bars of a period bar view: grid, left and bottom titles, border, rods and
// the touched group's tooltip.
void paintPeriodBars(QPainter &p, const PeriodBarInput &input, const std::vector<BarGroup> &groups,
    int touchedIndex, const PeriodChartLook &look, QSizeF size);

// Where a line chart draws its spots inside a chart of `size`.
struct PeriodLineLayout {
    QRectF plot;
    double minX = 0, maxX = 1, minY = 0, maxY = 1;
    QPointF map(QPointF value) const;
};
PeriodLineLayout layoutLines(const PeriodLineInput &input, QSizeF size);
// The spot index a touch at x selects (within 10 along the axis), or -1.
int hitSpot(const PeriodLineLayout &layout, const PeriodLineInput &input, double x);

void paintPeriodLines(
    QPainter &p, const PeriodLineInput &input, int touchedSpot, const PeriodChartLook &look, QSizeF size);
