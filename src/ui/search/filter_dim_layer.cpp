/*
 * Dims what lies behind an open panel and catches taps while shown. setShown fades from the
 * current opacity, so a reversal midway doesn't jump, and paintEvent draws the scrim at that
 * strength.
 */
#include "ui/search/filter_dim_layer.h"

#include "ui/base/animations.h"
#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QVariantAnimation>

FilterDimLayer::FilterDimLayer(QWidget *parent)
    : DVTappable(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    hide();
}

void FilterDimLayer::setShown(bool shown)
{
    if (shown == _shown)
        return;
    _shown = shown;
    // Taps pass through at once when closing, not only once the fade ends.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    if (_anim)
        _anim->stop();
    if (shown) {
        show();
        raise();
    }
    QPointer self = this;
    _anim = Animations::run(
        this, _opacity, shown ? 1.0 : 0.0, kFadeMs, QEasingCurve::Linear,
        [self](double v) {
            if (self)
                self->setOpacity(v);
        },
        [self, shown] {
            // A layer shown again during its fade-out must not be hidden when that fade ends.
            if (self && !shown && !self->_shown)
                self->hide();
        });
}

void FilterDimLayer::setOpacity(double opacity)
{
    _opacity = opacity;
    update();
}

void FilterDimLayer::paintEvent(QPaintEvent *)
{
    if (_opacity <= 0)
        return;
    QPainter p(this);
    QColor c = themeColor(ColorRole::FilterScrimV2);
    // The fade scales the theme's own alpha: 0.4 at half opacity paints at 0.2.
    c.setAlphaF(c.alphaF() * _opacity);
    p.fillRect(rect(), c);
}
