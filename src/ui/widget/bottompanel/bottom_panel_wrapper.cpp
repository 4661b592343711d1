/*
 * Frames a child widget as a bottom panel: it paints a soft shadow and a card with rounded top
 * corners, and masks the child to the same corners. The layout's top margin, the shadow's reach
 * and the top edge of the card are all kShadow / 2, so they must change together.
 */
#include "ui/widget/bottompanel/bottom_panel_wrapper.h"

#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

BottomPanelWrapper::BottomPanelWrapper(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , _child(child)
{
    auto *box = new QVBoxLayout(this);
    // Room above for the shadow; the panel itself starts below it.
    box->setContentsMargins(0, kShadow / 2, 0, 0);
    box->setSpacing(0);
    if (child)
        box->addWidget(child);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void BottomPanelWrapper::resizeEvent(QResizeEvent *)
{
    if (!_child)
        return;
    // The child is clipped to the rounded top corners.
    const QRectF r(QPointF(0, 0), _child->size());
    // The mask is in the child's own coordinates, hence the origin at 0, 0. The layout has already
    // resized the child when this handler runs.
    const QPainterPath path = roundedPath(r, { kRadius, kRadius, 0, 0 });
    _child->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void BottomPanelWrapper::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(0, kShadow / 2.0, 0, 0);
    // The shadow: the hint colour at 25 %, fading over the blur distance.
    const QColor shadow = colorWithOpacity(theme.color(ColorRole::Hint), 0.25);
    const int steps = kShadow / 2;
    for (int i = steps; i > 0; --i) {
        QColor c = shadow;
        // The layers overlap, so their faint alphas add up towards the panel: from 0.25, about
        // 0.007 at i = 8 and 0.056 at i = 1.
        c.setAlphaF(shadow.alphaF() * (1.0 - double(i) / (steps + 1)) / steps * 2);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(roundedPath(panel.adjusted(-i / 2.0, -i, i / 2.0, 0), { kRadius + i, kRadius + i, 0, 0 }));
    }
    p.setBrush(theme.color(ColorRole::Card));
    p.drawPath(roundedPath(panel, { kRadius, kRadius, 0, 0 }));
}
