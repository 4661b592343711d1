/*
 * Paints two plain backgrounds, a flat page fill and a rounded card, and asks the current theme
 * for the colour on each paint, so a repaint picks up a theme change.
 */
#include "ui/cycle/common/cycle_surfaces.h"

#include "ui/theme/theme_state.h"

#include <QPainter>

void CyclePageBody::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}

void CycleCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentTheme().color(ColorRole::CardBgV2));
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}
