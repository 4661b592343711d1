/*
 * Paints one rounded translucent bar across the middle of an area, in a colour chosen by light or
 * dark theme unless the caller hands one in.
 */
#include "ui/widget/datepicker/picker_band.h"

#include "ui/theme/app_theme.h"

#include <QPainter>

QColor pickerBandColor(const AppTheme &theme)
{
    QColor c = theme.isDark() ? QColor(Qt::white) : QColor(Qt::black);
    c.setAlphaF(theme.isDark() ? 0.08F : 0.05F);
    return c;
}

void paintPickerBand(QPainter &p, const QRectF &area, double height, double margin, double radius,
    const AppTheme &theme, QColor color)
{
    const QRectF band(
        area.left() + margin, area.center().y() - height / 2, area.width() - 2 * margin, height);
    // The painter is the caller's, so its state is put back.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color.isValid() ? color : pickerBandColor(theme));
    p.drawRoundedRect(band, radius, radius);
    p.restore();
}
