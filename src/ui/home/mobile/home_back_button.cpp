/*
 * Draws a left-pointing chevron in the middle of the widget, over a soft disc while it is held
 * down; colours are read at paint time, so a theme change needs only a repaint.
 */
#include "ui/home/mobile/home_back_button.h"

#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QPainter>

HomeBackButton::HomeBackButton(const QString &identifier, QWidget *parent)
    : DVTappable(parent)
{
    setSemantics(identifier, S::a11y_back());
    setToolTip(S::a11y_back());
    setFocusPolicy(Qt::StrongFocus);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void HomeBackButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    if (isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(selectedItemSoftBgColorV2(theme));
        p.drawEllipse(QRectF(rect()).center(), 18, 18);
    }
    QPen pen(primaryTextColorV2(theme), 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    const QPointF c = QRectF(rect()).center();
    // The tip lies 4 px left of centre and both ends 4 px right, so the stroke stays centred at
    // any widget size.
    p.drawPolyline(QPolygonF({ c + QPointF(4, -8), c + QPointF(-4, 0), c + QPointF(4, 8) }));
}
