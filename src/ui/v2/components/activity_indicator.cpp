/*
 * Draws the twelve-tick spinner and animates it as a widget. A timer advances the phase and asks
 * for a repaint, and the paint handler passes that phase to the free paint function, which other
 * widgets can call with a phase of their own. The timer runs only between show and hide events,
 * and the phase survives hiding, so the spinner resumes where it stopped.
 */
#include "ui/v2/components/activity_indicator.h"

#include "ui/base/animations.h"
#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QtMath>

void paintActivityIndicator(QPainter &p, QPointF center, double radius, int phase, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(center);
    const double width = radius / 5.0;
    const QRectF tick(-width / 2, -radius, width, radius / 2.0);
    for (int i = 0; i < 12; ++i) {
        // Ticks behind the leading one fade out over the circle.
        const int age = (phase - i + 12) % 12;
        // With phase 3, tick 3 has age 0 and full alpha, while tick 4 has age 11 and keeps 15% of
        // it.
        QColor c = color;
        c.setAlphaF(color.alphaF() * (1.0 - 0.85 * age / 11.0));
        p.save();
        p.rotate(i * 30.0);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(tick, width / 2, width / 2);
        p.restore();
    }
    p.restore();
}

ActivityIndicator::ActivityIndicator(double radius, QColor color, QWidget *parent)
    : QWidget(parent)
    , _radius(radius)
    , _color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Twelve steps of 83 ms make about one turn per second.
    _timer.setInterval(83);
    connect(&_timer, &QTimer::timeout, this, [this] {
        _phase = (_phase + 1) % 12;
        update();
    });
}

void ActivityIndicator::setColor(QColor color)
{
    _color = color;
    update();
}

QSize ActivityIndicator::sizeHint() const
{
    const int d = qCeil(_radius * 2);
    return { d, d };
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor c = _color.isValid() ? _color : themeColor(ColorRole::Hint);
    paintActivityIndicator(p, QRectF(rect()).center(), _radius, _phase, c);
}

void ActivityIndicator::showEvent(QShowEvent *)
{
    // With animations instant (tests, the kit preview) it holds its first
    // phase, so two pictures of it are the same.
    if (!Animations::instant())
        _timer.start();
}

void ActivityIndicator::hideEvent(QHideEvent *)
{
    _timer.stop();
}
