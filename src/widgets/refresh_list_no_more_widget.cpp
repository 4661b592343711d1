/*
 * Draws the closing line of a list in the current theme's style. The 16 above and below in
 * height() must match the margins paint() takes off, or the text would no longer fit its row.
 */
#include "widgets/refresh_list_no_more_widget.h"

#include "ui/theme/theme_state.h"

#include <QFontMetrics>
#include <QPainter>

QString RefreshListNoMoreWidget::text() const
{
    return QStringLiteral("--- ") + message + QStringLiteral(" ---");
}

int RefreshListNoMoreWidget::height() const
{
    return 16 + QFontMetrics(currentTheme().font(TextRole::BodySmall)).height() + 16;
}

void RefreshListNoMoreWidget::paint(QPainter &p, const QRect &rect) const
{
    const TextStyle &style = currentTheme().text(TextRole::BodySmall);
    p.save();
    p.setFont(style.font());
    p.setPen(style.color);
    p.drawText(rect.adjusted(0, 16, 0, -16), Qt::AlignCenter, text());
    p.restore();
}
