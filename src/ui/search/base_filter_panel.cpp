#include "ui/search/base_filter_panel.h"

#include "ui/base/animations.h"
#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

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
    hide();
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
    if (!_o.slide || Animations::instant()) {
        _progress = target;
        place();
        setVisible(open);
        return;
    }
    QPointer self = this;
    _anim = Animations::run(
        this, _progress, target, kSlideMs, QEasingCurve::InOutCubic,
        [self](double v) {
            if (!self)
                return;
            self->_progress = v;
            self->place();
        },
        [self, open] {
            if (self && !open && !self->_open)
                self->hide();
        });
}

void BaseFilterPanel::place()
{
    const int h = height();
    move(x(), _top - int((1.0 - _progress) * h));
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
