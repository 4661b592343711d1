/*
 * Sizes and paints a tinted button from a single colour that the subclass names through
 * colorRole(). The small flag picks the font, the padding and the minimum size together, and the
 * shared font getter keeps measuring and painting in step.
 */
#include "ui/widget/button/dv_colored_button.h"

#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/option_row_styles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

using OptionRowStyles::kRaisedButtonMinHeight;
using OptionRowStyles::kRaisedButtonMinWidth;
using OptionRowStyles::kRaisedButtonPadding;
using OptionRowStyles::kRaisedButtonRadius;
using OptionRowStyles::kSmallButtonMinHeight;
using OptionRowStyles::kSmallButtonMinWidth;
using OptionRowStyles::kTintOpacity;

AbsDVColoredButton::AbsDVColoredButton(const QString &text, std::function<void()> onPressed, bool isSmall,
    const QString &semanticsIdentifier, QWidget *parent)
    : DVTappable(parent)
    , _text(text)
    , _small(isSmall)
{
    setSemantics(semanticsIdentifier, text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (onPressed)
        setOnTap(std::move(onPressed));
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

QFont AbsDVColoredButton::labelFont() const
{
    return currentTheme().font(_small ? TextRole::BodySmall : TextRole::BodyMedium);
}

QSize AbsDVColoredButton::sizeHint() const
{
    const QFontMetricsF fm(labelFont());
    const int padding = _small ? 8 : kRaisedButtonPadding.left();
    // A small label 50.2 wide gives 51 + 2 * 8 = 67; one 30 wide gives 46 and is raised to the
    // minimum width.
    const int w = int(std::ceil(fm.horizontalAdvance(_text))) + 2 * padding;
    const int minW = _small ? kSmallButtonMinWidth : kRaisedButtonMinWidth;
    const int minH = _small ? kSmallButtonMinHeight : kRaisedButtonMinHeight;
    // The height has no padding of its own: the font's height counts once it outgrows the minimum.
    return { std::max(minW, w), std::max(minH, int(std::ceil(fm.height()))) };
}

void AbsDVColoredButton::paintEvent(QPaintEvent *)
{
    // Asked for at paint time, not in the constructor, where the subclass's override of this pure
    // virtual method is not yet in place.
    const QColor c = currentTheme().color(colorRole());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colorWithOpacity(c, kTintOpacity));
    p.drawRoundedRect(QRectF(rect()), kRaisedButtonRadius, kRaisedButtonRadius);
    p.setFont(labelFont());
    // The label takes the colour untinted, so it stands out from the background made of the same
    // colour.
    p.setPen(c);
    p.drawText(rect(), Qt::AlignCenter, _text);
}
