#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class AppTheme;

// The soft band behind the centred row of wheel pickers: white at 8 % on a
// dark theme, black at 5 % on a light one.
QColor pickerBandColor(const AppTheme &theme);
// The band `height` high, centred vertically in `area`, `margin` in from
// each side; `color` when given, else pickerBandColor.
void paintPickerBand(QPainter &p, const QRectF &area, double height, double margin, double radius,
    const AppTheme &theme, QColor color = {});
