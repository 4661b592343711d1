/*
 * Measures and paints a text chip from one ChipLook, counting font and padding the same way in
 * both, so a rect of chipSize has room for the text.
 */
#include "ui/widget/label/chip_labels.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

QSize chipSize(const ChipLook &look, const QString &text)
{
    const QFontMetricsF fm(look.font);
    // Rounded up: a text 30.2 wide with padding 6 on both sides gives 43.
    return { int(std::ceil(fm.horizontalAdvance(text))) + look.padding.left() + look.padding.right(),
        int(std::ceil(fm.height())) + look.padding.top() + look.padding.bottom() };
}

void paintChip(QPainter &p, const QRectF &rect, const ChipLook &look, const QString &text)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look.fill);
    // Capped at half the height: a radius of 99 on a chip 20 high becomes 10, giving round ends.
    const double r = std::min(look.radius, rect.height() / 2);
    p.drawRoundedRect(rect, r, r);
    p.setFont(look.font);
    p.setPen(look.text);
    const QRectF inner = rect.marginsRemoved(QMarginsF(look.padding));
    const QString shown
        = look.elide ? QFontMetricsF(look.font).elidedText(text, Qt::ElideRight, inner.width()) : text;
    p.drawText(inner, Qt::AlignCenter, shown);
    p.restore();
}
