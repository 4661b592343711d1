/*
 * Draws one tappable option card and places its parts, all from the options kept in _o.
 * layoutFor() is the single source of geometry: resizeEvent() takes the rectangle of the leading
 * view from it, and paintEvent() takes the rest. The style functions feed both the measuring and
 * the painting, so a font changed there changes the height hint and the drawing together. The isV2
 * flag switches margins, radius, card colour and text colours between two looks.
 */
#include "ui/widget/sheet/sheet_option_colored_item_widget.h"

#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/bill_list_sheets/colors.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/sheet/sheet_parts.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
constexpr int kCardInset = 16;
constexpr int kLeadingBox = 32;
constexpr int kLeadingGap = 12;
constexpr int kArrowSize = 17;
} // namespace

SheetOptionColoredItemWidget::SheetOptionColoredItemWidget(
    SheetOptionColoredItemOptions options, QWidget *parent)
    : DVTappable(parent)
    , _o(std::move(options))
{
    QString label = _o.title;
    // The spoken label joins both lines, so a card with a second line is announced in full and not
    // by its title alone.
    if (hasSubTitle())
        label += QStringLiteral("，") + *_o.subTitle;
    setSemantics(_o.semanticsIdentifier, label);
    setOnTap(_o.onTap);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // As a child the view is destroyed with the card. Its position is not managed by a layout;
    // resizeEvent() sets it.
    if (_o.leading)
        _o.leading->setParent(this);
}

QMargins SheetOptionColoredItemWidget::outerMargin() const
{
    // An explicit margin wins outright, and isLast then has no effect.
    if (_o.margin)
        return *_o.margin;
    // Cards are stacked, so the gap between two of them is the top margin of the lower one. Only
    // the last card adds a bottom margin; if each had one, the gaps here would double from 10 to
    // 20.
    if (_o.isV2)
        return QMargins(12, 10, 12, _o.isLast ? 10 : 0);
    return QMargins(16, 16, 16, _o.isLast ? 16 : 0);
}

TextStyle SheetOptionColoredItemWidget::titleStyle(const AppTheme &theme) const
{
    TextStyle s = theme.text(TextRole::BodyMedium);
    // This look keeps the theme's text colour and turns bold only to set the title off from a
    // second line. The other look is always bold and in the accent colour.
    if (_o.isV2) {
        if (hasSubTitle())
            s.weight = 700;
        return s;
    }
    s.color = _o.color;
    s.weight = 700;
    return s;
}

TextStyle SheetOptionColoredItemWidget::subTitleStyle(const AppTheme &theme) const
{
    TextStyle s = _o.subTitleStyle.value_or(theme.text(TextRole::BodySmall));
    // A caller's style may come without a colour; an invalid one is filled from the small body
    // style before it reaches the pen.
    if (!s.color.isValid())
        s.color = theme.text(TextRole::BodySmall).color;
    // Outside V2 the accent replaces even a colour the caller has set.
    if (!_o.isV2)
        s.color = _o.color;
    return s;
}

QColor SheetOptionColoredItemWidget::cardColor(const AppTheme &theme) const
{
    return _o.isV2 ? SheetV2Colors::sheetHeaderV2Bg(theme) : colorWithOpacity(_o.color, 0.1);
}

SheetOptionColoredLayout SheetOptionColoredItemWidget::layoutFor(QSize size, const AppTheme &theme) const
{
    SheetOptionColoredLayout l;
    l.margin = outerMargin();
    l.radius = _o.radius.value_or(_o.isV2 ? 8 : 12);
    // Example: 360x80 with margins 16, 16, 16, 0 gives a card of 328x64 at (16, 16), and the inset
    // of 16 leaves an inner box from x 32 to 328.
    l.card = QRectF(QRect(QPoint(0, 0), size).marginsRemoved(l.margin));
    const QRectF inner = l.card.adjusted(kCardInset, kCardInset, -kCardInset, -kCardInset);
    double left = inner.left();
    double right = inner.right();
    // The leading view takes precedence over the icon. Since it is held by a QPointer, a view
    // deleted elsewhere reads as null and the icon, if there is one, takes its place.
    if (_o.leading || !_o.icon.isNull()) {
        const QSize lead = _o.leading ? _o.leading->sizeHint() : QSize(kLeadingBox, kLeadingBox);
        l.leading = QRectF(left, inner.center().y() - lead.height() / 2.0, lead.width(), lead.height());
        // With the 32 wide icon box the text starts at 32 + 32 + 12 = 76 in the example above.
        left += lead.width() + kLeadingGap;
    }
    if (_o.showArrow) {
        l.arrow = QRectF(right - kArrowSize, inner.center().y() - kArrowSize / 2.0, kArrowSize, kArrowSize);
        // The arrow takes its 17 from the text, so the example's text runs from 76 to 311 and is
        // 235 wide.
        right -= kArrowSize;
    }
    const QFontMetricsF tm(titleStyle(theme).font());
    // On a very narrow card right can fall below left; the clamp keeps the width from going
    // negative.
    const double w = std::max(0.0, right - left);
    if (hasSubTitle()) {
        const QFontMetricsF sm(subTitleStyle(theme).font());
        const double block = tm.height() + _o.spacing + sm.height();
        const double top = inner.center().y() - block / 2;
        l.title = QRectF(left, top, w, tm.height());
        l.subTitle = QRectF(left, top + tm.height() + _o.spacing, w, sm.height());
    } else {
        l.title = QRectF(left, inner.center().y() - tm.height() / 2, w, tm.height());
    }
    return l;
}

QSize SheetOptionColoredItemWidget::sizeHint() const
{
    const AppTheme &theme = currentTheme();
    const QMargins m = outerMargin();
    const QFontMetricsF tm(titleStyle(theme).font());
    double text = tm.height();
    if (hasSubTitle())
        text += _o.spacing + QFontMetricsF(subTitleStyle(theme).font()).height();
    double lead = 0;
    if (_o.leading)
        lead = _o.leading->sizeHint().height();
    else if (!_o.icon.isNull())
        lead = kLeadingBox;
    // The taller of text and leading part decides the height. With text of 38.5 and an icon of 32
    // the result is 39 + 32, plus the vertical margins; rounding up keeps the last fraction of the
    // text.
    const double inner = std::max(text, lead);
    const int w = 2 * kCardInset + m.left() + m.right() + int(tm.horizontalAdvance(_o.title)) + kLeadingBox
        + kLeadingGap;
    return { w, qCeil(inner) + 2 * kCardInset + m.top() + m.bottom() };
}

QSize SheetOptionColoredItemWidget::minimumSizeHint() const
{
    // No minimum width is asked for, because long texts are elided when painted.
    return { 0, sizeHint().height() };
}

void SheetOptionColoredItemWidget::resizeEvent(QResizeEvent *)
{
    if (_o.leading)
        _o.leading->setGeometry(layoutFor(size(), currentTheme()).leading.toRect());
}

void SheetOptionColoredItemWidget::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    const SheetOptionColoredLayout l = layoutFor(size(), theme);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(l.card, l.radius, l.radius);
    p.fillPath(card, cardColor(theme));
    // The pressed tint goes over the card but under the icon and texts, which keep their full
    // colour.
    if (isDown())
        p.fillPath(card, colorWithOpacity(theme.color(ColorRole::OnSurface), 0.08));
    if (hasFocus()) {
        p.setPen(QPen(theme.color(ColorRole::Secondary), 1.5));
        p.drawPath(card);
    }
    if (!_o.leading && !_o.icon.isNull()) {
        // The icon is 24 wide, centred in its 32 box, so 4 stay free on each side.
        const QRectF iconBox(l.leading.center() - QPointF(12, 12), QSizeF(24, 24));
        paintTintedIcon(p, _o.icon, iconBox, _o.color);
    }
    const TextStyle title = titleStyle(theme);
    p.setFont(title.font());
    p.setPen(title.color);
    p.drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(title.font()).elidedText(_o.title, Qt::ElideRight, l.title.width()));
    // Empty when there is no second line, and also when no width is left for it, so the optional
    // is only read when it holds a text.
    if (!l.subTitle.isEmpty()) {
        const TextStyle sub = subTitleStyle(theme);
        p.setFont(sub.font());
        p.setPen(sub.color);
        p.drawText(l.subTitle, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(sub.font()).elidedText(*_o.subTitle, Qt::ElideRight, l.subTitle.width()));
    }
    if (!l.arrow.isEmpty())
        paintChevron(p, l.arrow, ChevronStyle { double(kArrowSize), theme.color(ColorRole::Hint), true });
}
