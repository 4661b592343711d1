/*
 * Paints a refresh glyph or a spinner and runs the click callback behind an interval guard.
 * Clicking does not start the spinner: the owner switches the state, which starts or stops the
 * timer, repaints and emits the change signal.
 */
#include "ui/widget/refreshbutton/dv_refresh_button_base.h"

#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/v2/components/activity_indicator.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

void paintRefreshButtonContent(
    QPainter &p, const QRectF &rect, bool refreshing, const QColor &color, int spinnerPhase)
{
    const double box = DVRefreshButtonBase::kSpinnerBox;
    const QRectF r(rect.center().x() - box / 2, rect.center().y() - box / 2, box, box);
    if (refreshing) {
        paintActivityIndicator(p, r.center(), box / 2 * 0.8, spinnerPhase, color);
        return;
    }
    // The rounded refresh glyph: an open ring with an arrowhead at its end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double stroke = box * 0.1;
    // For the box of 20 the ring is inset by 4, which leaves a diameter of 12 and a radius of 6.
    const QRectF ring = r.adjusted(box * 0.2, box * 0.2, -box * 0.2, -box * 0.2);
    p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Qt counts in sixteenths of a degree, counter-clockwise from three o'clock: the arc runs from
    // 60 to 350 degrees and leaves a gap of 70.
    p.drawArc(ring, 60 * 16, 290 * 16);
    const double radius = ring.width() / 2;
    const double end = qDegreesToRadians(60.0);
    // The arrow tip sits at the 60 degree end; the sine is subtracted because y grows downwards.
    const QPointF tip(ring.center().x() + radius * qCos(end), ring.center().y() - radius * qSin(end));
    QPainterPath head;
    head.moveTo(tip + QPointF(-box * 0.22, -box * 0.04));
    head.lineTo(tip);
    head.lineTo(tip + QPointF(-box * 0.02, box * 0.22));
    p.drawPath(head);
    p.restore();
}

DVRefreshButtonBase::DVRefreshButtonBase(std::function<void()> onClick, QWidget *parent)
    : DVTappable(parent)
    , _onClick(std::move(onClick))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap([this] { callbackOnClick(); });
    _spinner.setInterval(80);
    connect(&_spinner, &QTimer::timeout, this, [this] {
        _phase = (_phase + 1) % 12;
        update();
    });
}

void DVRefreshButtonBase::updateRefreshState(bool refreshing)
{
    // Keeps the signal to real changes and a running timer from being restarted.
    if (refreshing == _refreshing)
        return;
    _refreshing = refreshing;
    if (refreshing)
        _spinner.start();
    else
        _spinner.stop();
    update();
    emit refreshingChanged(refreshing);
}

void DVRefreshButtonBase::callbackOnClick()
{
    // A refused click is not queued for later.
    if (!_guard.accept()) {
        toast(S::common_refresh_too_quick());
        return;
    }
    if (_onClick) {
        // The local copy keeps the callable alive even if the callback destroys this button.
        const auto onClick = _onClick;
        onClick();
    }
}

void DVRefreshButtonBase::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintRefreshButtonContent(p, rect(), _refreshing, contentColor(), _phase);
}
