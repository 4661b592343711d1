/*
 * Sizes and paints a filled button whose enabled state is decided once, by whether it was given a
 * handler. The size hint and the painting use the same font and icon size, so a change to one must
 * be made in the other.
 */
#include "ui/widget/button/dv_button_common.h"

#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/option_row_styles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

using OptionRowStyles::kButtonCommonRadius;
using OptionRowStyles::kIconGap;
using OptionRowStyles::kRaisedButtonMinHeight;
using OptionRowStyles::kRaisedButtonMinWidth;
using OptionRowStyles::kRaisedButtonPadding;

DVButtonCommon::DVButtonCommon(const QString &text, DVButtonCommonOptions options, QWidget *parent)
    : DVTappable(parent)
    , _text(text)
    , _o(std::move(options))
{
    setSemantics(_o.semanticsIdentifier, text);
    setEnabled(bool(_o.onPressed));
    if (_o.onPressed)
        setOnTap(_o.onPressed);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

QSize DVButtonCommon::sizeHint() const
{
    const QFontMetricsF fm(currentTheme().font(TextRole::BodyMedium));
    // The 18 is the icon size paintEvent passes on; without an icon neither it nor the gap takes
    // room.
    const double w = fm.horizontalAdvance(_text) + kRaisedButtonPadding.left() + kRaisedButtonPadding.right()
        + (_o.icon.isNull() ? 0 : 18 + kIconGap);
    // Rounded up, so a text 70.3 wide counts as 71 before the padding and is not cut by a
    // fraction.
    return { std::max(kRaisedButtonMinWidth, int(std::ceil(w))), kRaisedButtonMinHeight };
}

void DVButtonCommon::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor bg = theme.color(_o.color.value_or(ColorRole::Secondary));
    QColor fg = theme.color(_o.textColor.value_or(ColorRole::OnSecondary));
    // The disabled look replaces the caller's colours too, so a custom colour or textColor shows
    // on an enabled button only.
    if (!isEnabled()) {
        bg = colorWithOpacity(theme.color(ColorRole::Disabled), 0.3);
        fg = theme.color(ColorRole::Disabled);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(rect()), kButtonCommonRadius, kButtonCommonRadius);
    paintRaisedButtonLabel(p, rect(), _o.icon, 18, _text, theme.font(TextRole::BodyMedium), fg);
}
