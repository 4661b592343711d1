/*
 * Draws a rounded glass fill with a thin border, and builds the row box and icon button used in
 * the home's bars. The box paints itself through paintHomeGlass, while the button paints just its
 * icon and focus ring and leaves the glass to what lies behind it. Colours are looked up on each
 * paint, so a theme change needs no more than the repaint both widgets ask for.
 */
#include "ui/home/mobile/home_top_glass.h"

#include "ui/base/icon_pixmap_cache.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

void paintHomeGlass(QPainter &p, const QRectF &box, double radius, double darkAlpha)
{
    const AppTheme &theme = currentTheme();
    p.setRenderHint(QPainter::Antialiasing);
    // A pen 0.5 wide straddles its path, 0.25 on each side, so this inset keeps the border's outer
    // half inside the box.
    const QRectF r = box.adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, glassBgColorV2(theme, darkAlpha));
    p.setPen(QPen(glassBorderColorV2(theme), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

HomeTopGlassContainer::HomeTopGlassContainer(
    double radius, int horizontalPadding, int minHeight, QWidget *parent)
    : QWidget(parent)
    , _radius(radius)
    , _row(new QHBoxLayout(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumHeight(minHeight);
    _row->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    _row->setSpacing(0);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void HomeTopGlassContainer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Half the height caps the radius: at height 36, a radius of 24 becomes 18 and the ends are
    // half circles.
    paintHomeGlass(p, rect(), std::min(_radius, height() / 2.0));
}

HomeTopGlassIconButton::HomeTopGlassIconButton(const QString &iconPath, std::function<void()> onTap,
    const QString &tooltip, int iconSize, QWidget *parent)
    : DVTappable(parent)
    , _icon(iconPath)
    , _iconSize(iconSize)
{
    setFixedSize(38, 38);
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
    setOnTap(std::move(onTap));
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void HomeTopGlassIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal dpr = devicePixelRatioF();
    QImage icon = IconPixmapCache::instance().icon(
        _icon, QSize(qRound(_iconSize * dpr), qRound(_iconSize * dpr)), primaryTextColorV2(currentTheme()));
    if (!icon.isNull()) {
        // The image is in device pixels: 26 at a ratio of 1.5 is 39. Tagging it with the ratio
        // draws it 26 wide again, which the centring below counts on.
        icon.setDevicePixelRatio(dpr);
        p.drawImage(QPointF((width() - _iconSize) / 2.0, (height() - _iconSize) / 2.0), icon);
    }
    if (hasFocus()) {
        p.setPen(QPen(themeColor(ColorRole::AccentV2), 1));
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
}
