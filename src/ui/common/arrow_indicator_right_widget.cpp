/*
 * Strokes a three-point chevron scaled to its box, either on a given painter or as a fixed-size
 * widget that lets mouse events through. The widget works out size and colour in style() on each
 * call, so its size hint and painting agree and a theme change needs only a repaint.
 */
#include "ui/common/arrow_indicator_right_widget.h"

#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr double kDefaultSize = 17;
}

void paintChevron(QPainter &p, const QRectF &box, const ChevronStyle &style)
{
    // The chevron fills the largest square centred in `box`: a 40 by 17 box gives a side of 17.
    // `style.size` is not read here.
    const double s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    QPainterPath path;
    if (style.isRight) {
        path.moveTo(r.left() + 0.36 * s, r.top() + 0.2 * s);
        path.lineTo(r.left() + 0.66 * s, r.top() + 0.5 * s);
        path.lineTo(r.left() + 0.36 * s, r.top() + 0.8 * s);
    } else {
        path.moveTo(r.left() + 0.2 * s, r.top() + 0.36 * s);
        path.lineTo(r.left() + 0.5 * s, r.top() + 0.66 * s);
        path.lineTo(r.left() + 0.8 * s, r.top() + 0.36 * s);
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is 11% of the side but at least 1: a side of 17 gives 1.87, a side of 8 gives 1
    // instead of 0.88.
    QPen pen(style.color, std::max(1.0, s * 0.11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

ArrowIndicatorRightWidget::ArrowIndicatorRightWidget(
    std::optional<double> size, std::optional<QColor> color, bool isRight, QWidget *parent)
    : QWidget(parent)
    , _size(size)
    , _color(color)
    , _isRight(isRight)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

ChevronStyle ArrowIndicatorRightWidget::style() const
{
    return { _size.value_or(kDefaultSize), _color.value_or(themeColor(ColorRole::Hint)), _isRight };
}

QSize ArrowIndicatorRightWidget::sizeHint() const
{
    const int s = qRound(style().size);
    return { s, s };
}

void ArrowIndicatorRightWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintChevron(p, QRectF(rect()), style());
}
