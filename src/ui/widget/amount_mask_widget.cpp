/*
 * Draws a row of equal dots in place of an amount, as a widget or, through the static methods,
 * inside another view's painting. Measuring and painting share dotSizeOf() and the same padding,
 * so a row fits the size reported for it. The colour is looked up at each paint, so a theme change
 * needs only a repaint.
 */
#include "ui/widget/amount_mask_widget.h"

#include "ui/base/icon_pixmap_cache.h"
#include "ui/theme/theme_state.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
const QString kDot = QStringLiteral("assets/icons/password_mask.svg");
constexpr int kPadH = 2;
constexpr int kPadV = 4;
} // namespace

AmountMaskWidget::AmountMaskWidget(std::optional<TextStyle> style, int count, double spacing, QWidget *parent)
    : QWidget(parent)
    , _style(std::move(style))
    , _count(count)
    , _spacing(spacing)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

double AmountMaskWidget::dotSizeOf(const std::optional<TextStyle> &style)
{
    return (style ? style->size : 16) / 2;
}

// The style's own colour comes first, then the theme's body text colour, then its main text
// colour; an invalid colour passes the choice on.
QColor AmountMaskWidget::colorOf(const std::optional<TextStyle> &style)
{
    if (style && style->color.isValid())
        return style->color;
    const QColor body = currentTheme().text(TextRole::BodyMedium).color;
    return body.isValid() ? body : currentTheme().color(ColorRole::MainText);
}

QSizeF AmountMaskWidget::maskSize(const std::optional<TextStyle> &style, int count, double spacing)
{
    const double d = dotSizeOf(style);
    // With size 16, 6 dots and spacing 1.2: 6 * 8 + 5 * 1.2 + 4 = 58 wide and 8 + 8 = 16 high. The
    // max() keeps a count of 0 from adding a negative gap.
    return { count * d + std::max(0, count - 1) * spacing + 2 * kPadH, d + 2 * kPadV };
}

void AmountMaskWidget::paintMask(
    QPainter &p, QPointF at, const std::optional<TextStyle> &style, int count, double spacing)
{
    const double d = dotSizeOf(style);
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Rendered in device pixels and drawn into a logical box, to stay sharp on scaled screens: 8
    // at a ratio of 1.5 gives a 12-pixel image.
    const QImage dot = IconPixmapCache::instance().icon(
        kDot, QSize(int(std::ceil(d * dpr)), int(std::ceil(d * dpr))), colorOf(style));
    double x = at.x() + kPadH;
    const double y = at.y() + kPadV;
    for (int i = 0; i < count; ++i) {
        p.drawImage(QRectF(x, y, d, d), dot);
        x += d + spacing;
    }
}

QSize AmountMaskWidget::sizeHint() const
{
    const QSizeF s = maskSize(_style, _count, _spacing);
    return { int(std::ceil(s.width())), int(std::ceil(s.height())) };
}

void AmountMaskWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintMask(p, QPointF(0, height() / 2.0 - maskSize(_style, _count, _spacing).height() / 2), _style, _count,
        _spacing);
}
