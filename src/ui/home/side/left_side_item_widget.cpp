#include "ui/home/side/left_side_item_widget.h"

#include "ui/base/icon_pixmap_cache.h"
#include "ui/home/side/left_side_styles.h"
#include "ui/theme/theme_state.h"

#include <QPainter>

using LeftSideStyle::kFocusRadius;
using LeftSideStyle::kIconGap;
using LeftSideStyle::kIconSize;
using LeftSideStyle::kItemHeight;
using LeftSideStyle::kItemPadding;

LeftSideItemWidget::LeftSideItemWidget(Options options, QWidget *parent)
    : DVTappable(parent)
    , _o(std::move(options))
{
    setSemantics(QStringLiteral("left_side_item_") + _o.key, _o.title);
    setCheckable(true);
    setChecked(_o.selected);
    setFixedHeight(kItemHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setOnTap([this] {
        if (_o.action)
            _o.action(_o.key);
    });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void LeftSideItemWidget::setSelected(bool selected)
{
    if (_o.selected == selected)
        return;
    _o.selected = selected;
    setChecked(selected);
    update();
}

QColor LeftSideItemWidget::shownColor() const
{
    return _o.selected ? currentTheme().text(TextRole::BodyMedium).color : themeColor(ColorRole::Hint);
}

QSize LeftSideItemWidget::sizeHint() const
{
    return { kItemPadding.left() + kIconSize + kIconGap + fontMetrics().horizontalAdvance(_o.title)
            + kItemPadding.right(),
        kItemHeight };
}

void LeftSideItemWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = shownColor();
    const qreal dpr = devicePixelRatioF();
    const QRect box(kItemPadding.left(), (height() - kIconSize) / 2, kIconSize, kIconSize);
    QImage icon = IconPixmapCache::instance().icon(
        shownIcon(), QSize(qRound(kIconSize * dpr), qRound(kIconSize * dpr)), color);
    if (!icon.isNull()) {
        icon.setDevicePixelRatio(dpr);
        p.drawImage(box.topLeft(), icon);
    }
    QFont font = currentTheme().font(TextRole::BodyMedium);
    if (_o.selected)
        font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(color);
    const QRect text(
        box.right() + 1 + kIconGap, 0, width() - box.right() - 1 - kIconGap - kItemPadding.right(), height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(font).elidedText(_o.title, Qt::ElideRight, text.width()));
}

FocusRingStyle LeftSideItemWidget::focusRingStyle() const
{
    return { 2, 1.5, kFocusRadius };
}
