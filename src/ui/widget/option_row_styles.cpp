#include "ui/widget/option_row_styles.h"

#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

void paintRowDecoration(QPainter &p, const QRectF &rect, const RowDecoration &d, const AppTheme &theme)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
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
    bindThemePalette(label, { { QPalette::WindowText, std::move(color) } });
    return label;
}

TextStyle textStyleOf(TextRole role, std::optional<double> size, std::optional<int> weight)
{
    TextStyle s = currentTheme().text(role);
    if (size)
        s.size = *size;
    if (weight)
        s.weight = *weight;
    return s;
}
