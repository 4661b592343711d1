/*
 * Draws one row of the column from its options and reports a press by key, without marking itself
 * as chosen. The choice comes back from outside through setSelected, which switches the icon, the
 * colour and the font weight together at the next paint. Measuring uses the heavier font, while
 * painting uses the one for the current state and shortens a title that does not fit.
 */
#include "ui/home/side/left_side_item_widget.h"

#include "ui/base/icon_pixmap_cache.h"
#include "ui/home/side/left_side_styles.h"
#include "ui/theme/theme_state.h"

#include <QFontMetrics>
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
    // The checked state mirrors the selected option; setSelected changes both, so they must not be
    // set apart from each other.
    setCheckable(true);
    setChecked(_o.selected);
    setFixedHeight(kItemHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // The action may be empty, and then a press does nothing here.
    setOnTap([this] {
        if (_o.action)
            _o.action(_o.key);
    });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

// The column calls this on every row when the key changes; rows whose state stays the same leave
// without a repaint.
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

namespace {
// The title's font; a chosen item's is semibold.
QFont titleFont(bool selected)
{
    TextStyle style = currentTheme().text(TextRole::BodyMedium);
    if (selected)
        style.weight = QFont::DemiBold;
    return style.font();
}
} // namespace

QSize LeftSideItemWidget::sizeHint() const
{
    // Measured in the font it is drawn in, as wide as when chosen.
    return { kItemPadding.left() + kIconSize + kIconGap
            + QFontMetrics(titleFont(true)).horizontalAdvance(_o.title) + kItemPadding.right(),
        kItemHeight };
}

void LeftSideItemWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = shownColor();
    const qreal dpr = devicePixelRatioF();
    const QRect box(kItemPadding.left(), (height() - kIconSize) / 2, kIconSize, kIconSize);
    // Asked for in device pixels, so it stays sharp: at a scale of 1.5 the image is 36 pixels
    // wide, and the ratio set below makes it cover 24 logical pixels again.
    QImage icon = IconPixmapCache::instance().icon(
        shownIcon(), QSize(qRound(kIconSize * dpr), qRound(kIconSize * dpr)), color);
    if (!icon.isNull()) {
        icon.setDevicePixelRatio(dpr);
        p.drawImage(box.topLeft(), icon);
    }
    const QFont font = titleFont(_o.selected);
    p.setFont(font);
    p.setPen(color);
    // The icon box spans 24 to 47, so the text starts at 47 + 1 + 10 = 58. In a row 200 wide it
    // gets 130, which ends 12 before the edge.
    const QRect text(
        box.right() + 1 + kIconGap, 0, width() - box.right() - 1 - kIconGap - kItemPadding.right(), height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(font).elidedText(_o.title, Qt::ElideRight, text.width()));
}

FocusRingStyle LeftSideItemWidget::focusRingStyle() const
{
    return { 2, 1.5, kFocusRadius };
}
