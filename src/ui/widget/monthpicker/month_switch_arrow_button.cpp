/*
 * Paints a small rounded button that steps a period back or forward, with either a given icon or a
 * chevron drawn from lines. The side chosen at construction sets the spoken label, the identifier
 * and the way the chevron points. Taps are left to DVTappable, which receives the callback.
 */
#include "ui/widget/monthpicker/month_switch_arrow_button.h"

#include "generated/l10n/s/monthpicker.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/monthpicker/dv_date_picker_items.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

MonthSwitchArrowButton::MonthSwitchArrowButton(
    bool isLeft, std::function<void()> onTap, QIcon icon, std::optional<double> iconSize, QWidget *parent)
    : DVTappable(parent)
    , _isLeft(isLeft)
    , _icon(std::move(icon))
    , _iconSize(iconSize)
{
    setSemantics(isLeft ? QStringLiteral("month_switch_left") : QStringLiteral("month_switch_right"),
        isLeft ? S::monthpicker_previous() : S::monthpicker_next());
    setOnTap(std::move(onTap));
}

QSize MonthSwitchArrowButton::sizeHint() const
{
    const int s = int(std::ceil(iconSize()));
    // The default icon size of 24 gives a button of 40 by 32.
    return { s + 16, s + 8 };
}

void MonthSwitchArrowButton::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.fillPath(roundedPath(r, buildRoundCorner()), theme.color(ColorRole::Surface));
    const double s = iconSize();
    const QRectF box(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    if (!_icon.isNull()) {
        _icon.paint(&p, box.toRect());
    } else {
        // A rounded keyboard arrow: a chevron with round caps.
        const QColor c = isEnabled() ? theme.color(ColorRole::OnSurface) : theme.color(ColorRole::Disabled);
        p.setPen(QPen(c, s / 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double dx = s * 0.18;
        // The tip is moved half of dx off centre so that the whole chevron is centred. For the
        // left arrow at size 24, dx is 4.32: the tip lies 2.16 left of the centre, and the arms
        // end 2.16 right of it, 6 above and below.
        const QPointF mid = box.center() + QPointF(_isLeft ? -dx / 2 : dx / 2, 0);
        const double sign = _isLeft ? 1 : -1;
        const QPointF pts[]
            = { mid + QPointF(sign * dx, -s * 0.25), mid, mid + QPointF(sign * dx, s * 0.25) };
        p.drawPolyline(pts, 3);
    }
    if (isDown())
        p.fillPath(
            roundedPath(r, buildRoundCorner()), colorWithOpacity(theme.color(ColorRole::OnSurface), 0.08));
    // The pressed tint has been painted just above, so false is passed where other cells pass
    // isDown(); otherwise it would be applied twice.
    paintPickerCellState(p, r, false, hasFocus());
}
