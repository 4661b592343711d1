/*
 * Slides a panel down into view while fading it in, or simply shows and hides it when sliding is
 * off. setOpen starts a run whose steps go through applyProgress, which stores the progress, sets
 * the fade and has place work out the position. The progress outlives a run, so a panel reversed
 * halfway moves back from where it stands.
 */
#include "ui/search/base_filter_panel.h"

#include "ui/base/animations.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/animation_utils.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

BaseFilterPanel::BaseFilterPanel(Options options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!_o.semanticsIdentifier.isEmpty()) {
        setObjectName(_o.semanticsIdentifier);
        setAccessibleName(_o.semanticsIdentifier);
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // _fade stays null without a slide, which is how opacity and applyProgress tell the two modes
    // apart.
    if (_o.slide) {
        _fade = new QGraphicsOpacityEffect(this);
        _fade->setOpacity(0);
        setGraphicsEffect(_fade);
    }
    hide();
}

double BaseFilterPanel::opacity() const
{
    // There is no effect to ask without a slide, and at full progress it is disabled, so the open
    // flag answers instead.
    if (!_fade || !_fade->isEnabled())
        return _open ? 1.0 : 0.0;
    return _fade->opacity();
}

void BaseFilterPanel::applyProgress(double t)
{
    _progress = t;
    if (_fade) {
        _fade->setOpacity(t);
        // At rest and open the panel paints directly, without the effect's
        // offscreen pass.
        _fade->setEnabled(t < 1.0);
    }
    place();
}

void BaseFilterPanel::setContent(QWidget *content)
{
    _content = content;
    layout()->addWidget(content);
}

void BaseFilterPanel::setTop(int top)
{
    _top = top;
    place();
}

void BaseFilterPanel::setOpen(bool open)
{
    if (open == _open)
        return;
    _open = open;
    if (open) {
        show();
        raise();
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, !open);
    if (_anim)
        _anim->stop();
    const double target = open ? 1.0 : 0.0;
    // Both cases reach the end state within this call, so setVisible does here what the end
    // callback does for a run.
    if (!_o.slide || Animations::instant()) {
        applyProgress(target);
        setVisible(open);
        return;
    }
    QPointer self = this;
    // Linear time: the fade follows it as it is, the slide eases in and out.
    _anim = Animations::run(
        this, _progress, target, kSlideMs, QEasingCurve::Linear,
        [self](double v) {
            if (self)
                self->applyProgress(v);
        },
        [self, open] {
            // The current flag is checked too, so that the end of a closing run can't hide a panel
            // reopened meanwhile.
            if (self && !open && !self->_open)
                self->hide();
        });
}

void BaseFilterPanel::place()
{
    // The offset is a fraction of the height: with _top 100, height 200 and offset -0.25 the panel
    // sits at y = 50.
    const double offset = _o.slide ? AnimationUtils::dropDownPanelOffset(_progress).y() : 0.0;
    move(x(), _top + int(std::lround(offset * height())));
}

void BaseFilterPanel::paintEvent(QPaintEvent *)
{
    if (_o.transparentBackground)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = rect();
    constexpr double radius = 8;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - radius);
    path.quadTo(r.bottomRight(), QPointF(r.right() - radius, r.bottom()));
    path.lineTo(r.left() + radius, r.bottom());
    path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - radius));
    path.closeSubpath();
    p.fillPath(path, themeColor(ColorRole::CardBgV2));
}
