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

double AmountMaskWidget::dotSize() const
{
    return (_style ? _style->size : 16) / 2;
}

QColor AmountMaskWidget::dotColor() const
{
    if (_style && _style->color.isValid())
        return _style->color;
    const QColor body = currentTheme().text(TextRole::BodyMedium).color;
    return body.isValid() ? body : currentTheme().color(ColorRole::MainText);
}

QSize AmountMaskWidget::sizeHint() const
{
    const double d = dotSize();
    const double w = _count * d + std::max(0, _count - 1) * _spacing;
    return { int(std::ceil(w)) + 2 * kPadH, int(std::ceil(d)) + 2 * kPadV };
}

void AmountMaskWidget::paintEvent(QPaintEvent *)
{
    const double d = dotSize();
    const double dpr = devicePixelRatioF();
    const QImage dot = IconPixmapCache::instance().icon(kDot, QSize(int(d * dpr), int(d * dpr)), dotColor());
    QPainter p(this);
    double x = kPadH;
    const double y = height() / 2.0 - d / 2;
    for (int i = 0; i < _count; ++i) {
        p.drawImage(QRectF(x, y, d, d), dot);
        x += d + _spacing;
    }
}
