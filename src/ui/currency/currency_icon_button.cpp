/*
 * Draws the refresh and help glyphs and runs the icon button that shows them. While the button
 * spins, a timer advances a phase and each tick repaints the activity indicator in place of the
 * glyph. The same flag blocks taps, so an action cannot be started again from the button until
 * setSpinning(false).
 */
#include "ui/currency/currency_icon_button.h"

#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/styles/colors_v2.h"

#include <QPainter>
#include <QPainterPath>

void paintCurrencyGlyph(QPainter &p, const QRectF &box, CurrencyGlyph glyph, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    const double r = std::min(box.width(), box.height()) * 0.36;
    const QRectF circle(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arc runs from 60 to 360 degrees, leaving the gap at the upper right.
    if (glyph == CurrencyGlyph::Refresh) {
        // Most of a circle, with an arrow head at its open end.
        p.drawArc(circle, 60 * 16, 300 * 16);
        // The point at 60 degrees, where the arc begins: cos 60 is 0.5 and sin 60 is 0.866,
        // subtracted because y grows downwards.
        const QPointF end(c.x() + r * 0.5, c.y() - r * 0.866);
        QPainterPath head;
        head.moveTo(end + QPointF(-r * 0.55, -r * 0.15));
        head.lineTo(end);
        head.lineTo(end + QPointF(-r * 0.05, r * 0.55));
        p.drawPath(head);
    } else {
        p.drawEllipse(circle);
        QFont f = p.font();
        f.setPixelSize(int(r * 1.4));
        f.setBold(true);
        p.setFont(f);
        p.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
    }
    p.restore();
}

CurrencyIconButton::CurrencyIconButton(CurrencyGlyph glyph, const QString &semanticsIdentifier,
    const QString &label, std::function<void()> onTap, QWidget *parent)
    : DVTappable(parent)
    , _glyph(glyph)
{
    setSemantics(semanticsIdentifier, label.isEmpty() ? semanticsIdentifier : label);
    setToolTip(label);
    setOnTap([this, onTap = std::move(onTap)] {
        // Checked at tap time, because spinning can change after the handler is installed.
        if (!_spinning && onTap)
            onTap();
    });
    setFocusPolicy(Qt::StrongFocus);
    _timer.setInterval(80);
    connect(&_timer, &QTimer::timeout, this, [this] {
        _phase = (_phase + 1) % 12;
        update();
    });
}

void CurrencyIconButton::setSpinning(bool spinning)
{
    // Starting a running QTimer restarts its interval, so repeated calls with true could hold back
    // the next tick.
    if (_spinning == spinning)
        return;
    _spinning = spinning;
    if (spinning)
        _timer.start();
    else
        _timer.stop();
    update();
}

void CurrencyIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const AppTheme &t = currentTheme();
    const QRectF box = QRectF(rect()).adjusted(10, 10, -10, -10);
    if (_spinning)
        paintActivityIndicator(p, box.center(), 9, _phase, secondaryTextColorV2(t));
    else
        paintCurrencyGlyph(
            p, box, _glyph, isEnabled() ? primaryTextColorV2(t) : t.color(ColorRole::Disabled));
}
