/*
 * Draws an icon of three round-capped bars whose lengths step down or up with the sort direction.
 */
#include "ui/common/sort/sort_time_icon.h"

#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QPixmap>

QIcon sortTimeIcon(bool desc)
{
    QPixmap pm(40, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(themeColor(ColorRole::SecondaryTextV2), 3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        // Descending gives 28, 19, 10 from the top; ascending gives 10, 19, 28.
        const int len = desc ? 28 - i * 9 : 10 + i * 9;
        p.drawLine(QPointF(6, 9 + i * 11), QPointF(6 + len, 9 + i * 11));
    }
    return QIcon(pm);
}
