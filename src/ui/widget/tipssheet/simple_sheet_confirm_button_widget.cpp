/*
 * Draws and sizes a rounded button whose fill is a fixed colour, a theme role or the default
 * button role. Whether a callback was given decides the enabled state, which painting then reads.
 * The rectangle used for painting is also the one used for hit testing, so the margins around it
 * do not react.
 */
#include "ui/widget/tipssheet/simple_sheet_confirm_button_widget.h"

#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/v2/styles/kit_styles.h"

#include <QPainter>

SimpleSheetConfirmButtonWidget::SimpleSheetConfirmButtonWidget(
    QString text, std::function<void()> onTap, std::optional<QColor> color, QWidget *parent)
    : DVTappable(parent)
    , _text(std::move(text))
    , _color(color)
{
    setAccessibleName(_text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The callback is tested before the next line moves it away; the other order would test a
    // moved-from function.
    setEnabled(static_cast<bool>(onTap));
    setOnTap(std::move(onTap));
}

SimpleSheetConfirmButtonWidget::SimpleSheetConfirmButtonWidget(
    QString text, std::function<void()> onTap, ColorRole background, QWidget *parent)
    : SimpleSheetConfirmButtonWidget(std::move(text), std::move(onTap), std::nullopt, parent)
{
    // The delegated constructor left _color empty, so background() falls through to this role.
    _role = background;
}

QColor SimpleSheetConfirmButtonWidget::background() const
{
    if (_color)
        return *_color;
    return currentTheme().color(_role.value_or(ColorRole::RaisedButtonBackground));
}

QRectF SimpleSheetConfirmButtonWidget::buttonRect() const
{
    // At width 360 this gives x = 16, width 328 and height 48 - 8 = 40. Below 32 the width is
    // clamped to 0 instead of turning negative.
    return QRectF(kPaddingH, 4, std::max(0, width() - 2 * kPaddingH), kHeight - 8);
}

QSize SimpleSheetConfirmButtonWidget::sizeHint() const
{
    const QFontMetrics fm(currentTheme().font(TextRole::TitleMedium));
    // Beyond the outer padding, 32 leaves 16 on either side of the label inside the button.
    return { fm.horizontalAdvance(_text) + 2 * kPaddingH + 32, kHeight };
}

bool SimpleSheetConfirmButtonWidget::hitButton(const QPoint &pos) const
{
    return buttonRect().contains(pos);
}

void SimpleSheetConfirmButtonWidget::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = buttonRect();
    QColor bg = background();
    if (!isEnabled())
        bg = colorWithOpacity(theme.color(ColorRole::OnSurface), 0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(r, KitStyles::kButtonRadius, KitStyles::kButtonRadius);
    // The pressed or focus tint is a translucent second coat over the fill; pressed wins when both
    // apply.
    if (isDown())
        p.setBrush(colorWithOpacity(theme.color(ColorRole::OnSurface), 0.1));
    else if (hasFocus())
        p.setBrush(colorWithOpacity(theme.color(ColorRole::RaisedButtonForeground), 0.12));
    if (isDown() || hasFocus())
        p.drawRoundedRect(r, KitStyles::kButtonRadius, KitStyles::kButtonRadius);
    TextStyle label = theme.text(TextRole::TitleMedium);
    label.weight = 500;
    p.setFont(label.font());
    p.setPen(isEnabled() ? theme.color(ColorRole::RaisedButtonForeground) : theme.color(ColorRole::Disabled));
    // Eliding at 16 less than the button width keeps a long label 8 clear of each edge.
    p.drawText(
        r, Qt::AlignCenter, QFontMetricsF(label.font()).elidedText(_text, Qt::ElideRight, r.width() - 16));
}
