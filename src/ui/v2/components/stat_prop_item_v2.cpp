/*
 * Draws a proportion card and wraps it in a widget that can be tapped. The widget hands its stored
 * options, and a look built from the current theme, to paintStatPropItem, which places icon,
 * texts, chevron and divider at fixed offsets and leaves the lower bar to paintPropBar. No theme
 * value is kept between paints, so a repaint is enough to follow a theme change. The vertical
 * offsets used in painting have to add up to kStatPropItemHeight, which fixes the widget's height.
 */
#include "ui/v2/components/stat_prop_item_v2.h"

#include "core/chart/stat_share.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

// The name takes its font from BodySmall but its colour from BodyMedium. Only the percentage is
// drawn in the card's own `color`; the other colours come from the theme.
StatPropItemLook StatPropItemLook::fromTheme(const AppTheme &theme, const QColor &color)
{
    StatPropItemLook look;
    look.divider = theme.isDark() ? theme.color(ColorRole::Divider) : QColor::fromRgba(0xFFF4F4F4);
    look.hint = theme.color(ColorRole::Hint);
    look.nameStyle = theme.text(TextRole::BodySmall);
    look.nameStyle.color = theme.text(TextRole::BodyMedium).color;
    look.amountStyle = theme.text(TextRole::BodySmall);
    look.amountStyle.color = look.hint;
    look.percentStyle = theme.text(TextRole::BodyMedium);
    look.percentStyle.color = color;
    look.percentStyle.weight = 500;
    return look;
}

void paintPropBar(QPainter &p, const QRectF &rect, const QColor &color, double ratio,
    const QString &percentText, const TextStyle &textStyle)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, 6, 6);
    // The clip gives the square-edged fill the rounded corners of the bar. It is switched off
    // before the outline is drawn, and the final restore brings back the clip the caller had.
    p.setClipPath(shape);
    p.fillRect(QRectF(rect.left(), rect.top(), shareFillWidth(ratio, rect.width()), rect.height()),
        colorWithOpacity(color, 0.08));
    p.setClipping(false);
    p.setPen(QPen(colorWithOpacity(color, 0.9), 1));
    p.setBrush(Qt::NoBrush);
    // Moving the outline in by half of the 1-wide pen keeps the whole stroke inside `rect`.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setFont(textStyle.font());
    p.setPen(textStyle.color);
    p.drawText(
        rect.adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, percentText);
    p.restore();
}

void paintStatPropItem(
    QPainter &p, const StatPropItemLook &look, const QRectF &rect, const StatPropItemV2Options &o)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (o.showBorder) {
        p.setPen(QPen(look.divider, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    const QRectF icon(rect.left() + 8, rect.top() + 12, 34, 34);
    if (o.icon) {
        // This inner save and restore confine the circular clip, and painter state the callback
        // changes, to the icon.
        p.save();
        QPainterPath circle;
        circle.addEllipse(icon);
        p.setClipPath(circle);
        o.icon(p, icon);
        p.restore();
    }
    const double textLeft = icon.right() + 8;
    const double textRight = rect.right() - 6 - (o.showArrow ? 18 : 0);
    // In a card 160 wide that starts at 0, the text runs from 50 to 154, or to 136 with the arrow,
    // which leaves 104 or 86. A card that is too narrow gives 0 instead of a negative width.
    const double textW = std::max(0.0, textRight - textLeft);
    const QFont nameFont = look.nameStyle.font();
    const QFont amountFont = look.amountStyle.font();
    const QFontMetricsF nm(nameFont), am(amountFont);
    // Centres the two lines as one block on the middle of the icon, whatever the font heights are.
    const double top = icon.center().y() - (nm.height() + am.height()) / 2;
    p.setFont(nameFont);
    p.setPen(look.nameStyle.color);
    p.drawText(QRectF(textLeft, top, textW, nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
        nm.elidedText(o.name, Qt::ElideRight, textW));
    p.setFont(amountFont);
    p.setPen(look.amountStyle.color);
    p.drawText(QRectF(textLeft, top + nm.height(), textW, am.height()), Qt::AlignLeft | Qt::AlignVCenter,
        am.elidedText(o.amountText, Qt::ElideRight, textW));
    if (o.showArrow) {
        // A right-pointing chevron of 18.
        const QRectF a(textRight, icon.center().y() - 9, 18, 18);
        p.setPen(QPen(look.hint, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF pts[] = { { a.left() + 7, a.top() + 4.5 }, { a.left() + 11.5, a.center().y() },
            { a.left() + 7, a.bottom() - 4.5 } };
        p.drawPolyline(pts, 3);
    }
    // The divider lies 54 below the top and the bar spans 63 to 99, so 8 of the 107 stay free
    // underneath.
    const double dividerY = rect.top() + 12 + 34 + 8;
    p.fillRect(QRectF(rect.left(), dividerY, rect.width(), 1), look.divider);
    const QRectF bar(rect.left() + 8, dividerY + 1 + 8, std::max(0.0, rect.width() - 20), 36);
    paintPropBar(p, bar, o.color, o.ratio, formatSharePercent(o.ratio), look.percentStyle);
    p.restore();
}

StatPropItemV2::StatPropItemV2(StatPropItemV2Options options, QWidget *parent)
    : DVTappable(parent)
    , _options(std::move(options))
{
    setFixedHeight(static_cast<int>(kStatPropItemHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Both the arrow and a callback are needed: an onTap given without showArrow is not connected,
    // and the card then takes no focus either.
    const bool tappable = _options.tappable();
    setEnabled(true);
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    if (tappable) {
        setCursor(Qt::PointingHandCursor);
        setOnTap(_options.onTap);
    }
    // Built from the same ratio and formatter as the painted bar, so the spoken and the drawn
    // percentage agree.
    setAccessibleName(A11ySemantics::statMemberLabel(_options.amountText, _options.name, percentText()));
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

QString StatPropItemV2::percentText() const
{
    return formatSharePercent(_options.ratio);
}

QSize StatPropItemV2::sizeHint() const
{
    return QSize(160, static_cast<int>(kStatPropItemHeight));
}

QSize StatPropItemV2::minimumSizeHint() const
{
    return QSize(80, static_cast<int>(kStatPropItemHeight));
}

void StatPropItemV2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintStatPropItem(
        p, StatPropItemLook::fromTheme(currentTheme(), _options.color), QRectF(rect()), _options);
}
