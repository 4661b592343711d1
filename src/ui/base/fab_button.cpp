#include "ui/base/fab_button.h"

#include "ui/theme/theme_state.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

void paintFab(QPainter &p, const QRectF &box, const FabStyle &style, bool pressed)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double d = std::min({ box.width(), box.height(), style.diameter });
    const QRectF circle(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
    QColor bg = style.background;
    if (pressed)
        bg = bg.darker(112);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawEllipse(circle);
    // Rounded plus: two strokes with round caps, inset like the icon font's glyph.
    const double arm = style.iconSize * 0.58 / 2;
    QPen pen(style.foreground, style.iconSize * 0.125, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    const QPointF c = circle.center();
    p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
    p.restore();
}

FabButton::FabButton(std::function<void()> onPressed, std::function<void()> onTooltipShown,
    const QString &tooltip, QWidget *parent)
    : DVTappable(parent)
    , _onTooltipShown(std::move(onTooltipShown))
{
    setSemantics(QStringLiteral("fab_button"), tooltip);
    setToolTip(tooltip);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(4);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);
    setOnTap(std::move(onPressed));
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

FabStyle FabButton::style() const
{
    return { themeColor(ColorRole::Secondary), themeColor(ColorRole::OnSecondary) };
}

QSize FabButton::sizeHint() const
{
    const int d = qRound(style().diameter);
    return { d, d };
}

bool FabButton::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip && _onTooltipShown)
        _onTooltipShown();
    return DVTappable::event(e);
}

void FabButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintFab(p, QRectF(rect()), style(), isDown());
}
