/*
 * Paints and builds the shared parts of form rows and buttons. The paint helpers draw with the
 * caller's painter and keep no state, while themedLabel returns a widget that follows the theme by
 * itself.
 */
#include "ui/widget/option_row_styles.h"

#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

void paintRaisedButtonLabel(QPainter &p, const QRect &rect, const QIcon &icon, int iconSize,
    const QString &text, const QFont &font, const QColor &color)
{
    using OptionRowStyles::kIconGap;
    const QFontMetricsF fm(font);
    const double iconW = icon.isNull() ? 0 : iconSize;
    // The gap counts only with an icon, so text alone is centred exactly. In a rect 100 wide at 0,
    // a 20 icon and 40 of text total 64: the icon starts at 18 and the text at 42.
    const double total = fm.horizontalAdvance(text) + (iconW > 0 ? iconW + kIconGap : 0);
    double x = rect.left() + rect.width() / 2.0 - total / 2;
    if (iconW > 0) {
        icon.paint(&p, QRect(int(x), rect.top() + rect.height() / 2 - iconSize / 2, iconSize, iconSize));
        x += iconW + kIconGap;
    }
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRectF(x, rect.top(), total, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void paintRowDecoration(QPainter &p, const QRectF &rect, const RowDecoration &d, const AppTheme &theme)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A custom colour wins over the role's.
    p.setBrush(d.customColor.value_or(theme.color(d.color)));
    p.drawPath(roundedPath(rect, d.radii));
    p.restore();
    if (d.bottomBorder > 0)
        paintDivider(p, rect, theme, true, d.bottomBorder);
}

QLabel *themedLabel(const QString &text, const TextStyle &style, ThemeColor color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(style.font());
    // Only the colour is bound to the theme; the font stays as set above.
    bindThemePalette(label, { { QPalette::WindowText, std::move(color) } });
    return label;
}

TextStyle textStyleOf(TextRole role, std::optional<double> size, std::optional<int> weight)
{
    TextStyle s = currentTheme().text(role);
    // An argument left out keeps the role's own value.
    if (size)
        s.size = *size;
    if (weight)
        s.weight = *weight;
    return s;
}
