/*
 * Measures and paints the buttons of a sheet's title row. One layout function turns an action and
 * a font into a button size plus icon and text rectangles. Both sizeHint and paintEvent call it
 * with the same font, so the room asked for matches what is drawn. Taps go through the base class,
 * which gets the action's callback at construction.
 */
#include "ui/widget/sheet/listsheet/list_sheet_action_button.h"

#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/v2/styles/kit_styles.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr double kIconSize = 20;
constexpr double kGap = 2;
constexpr double kPaddingH = 8;
} // namespace

// Adds up the content width, widens it to a minimum and centres it. With an icon and text 30 wide,
// the content is 30 + 20 + 2 = 52, so the button is 68 by 32, the icon spans x 8 to 28 and the
// text starts at 30.
ListSheetActionLayout layoutListSheetAction(const ActionItem &item, const QFont &font)
{
    const QString text = item.text.value_or(QString());
    // A text that is present but empty still counts: the button takes the 64 by 32 minimum, and an
    // icon keeps its gap.
    const bool hasText = item.text.has_value();
    const bool hasIcon = !item.icon.isNull();
    const QFontMetricsF fm(font);
    const double textW = hasText ? fm.horizontalAdvance(text) : 0;
    const double contentW
        = (hasText ? textW : 0) + (hasIcon ? kIconSize : 0) + (hasText && hasIcon ? kGap : 0);
    // Icon-only buttons are 48 by 36, the others at least 64 by 32.
    const QSizeF minimum = hasIcon && !hasText ? QSizeF(48, 36) : QSizeF(64, 32);
    ListSheetActionLayout l;
    l.size = QSizeF(std::max(minimum.width(), contentW + 2 * kPaddingH), minimum.height());
    double x = (l.size.width() - contentW) / 2;
    const double cy = l.size.height() / 2;
    // Both helpers advance x, so the order of the calls below is the left-to-right order on
    // screen.
    auto placeIcon = [&] {
        l.icon = QRectF(x, cy - kIconSize / 2, kIconSize, kIconSize);
        x += kIconSize;
    };
    auto placeText = [&] {
        l.text = QRectF(x, cy - fm.height() / 2, textW, fm.height());
        x += textW;
    };
    if (hasIcon && hasText) {
        if (item.iconAfterText) {
            placeText();
            x += kGap;
            placeIcon();
        } else {
            placeIcon();
            x += kGap;
            placeText();
        }
    } else if (hasIcon) {
        placeIcon();
    } else if (hasText) {
        placeText();
    }
    return l;
}

ListSheetActionButton::ListSheetActionButton(ActionItem item, QWidget *parent)
    : DVTappable(parent)
    , _item(std::move(item))
{
    setSemantics(_item.semanticsIdentifier, _item.text.value_or(QString()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap(_item.onTap);
}

QWidget *ListSheetActionButton::build(const ActionItem &item, QWidget *parent)
{
    // A ready-made widget is only moved under the new parent; its look and taps stay its own. In
    // Qt, setParent also hides it until it is shown again.
    if (item.widget) {
        item.widget->setParent(parent);
        return item.widget;
    }
    return new ListSheetActionButton(item, parent);
}

QFont ListSheetActionButton::textFont() const
{
    TextStyle s = currentTheme().text(TextRole::BodyMedium);
    s.weight = 700;
    return s.font();
}

QColor ListSheetActionButton::foreground(const AppTheme &theme) const
{
    return _item.highlighted ? theme.color(ColorRole::Secondary) : theme.text(TextRole::BodyMedium).color;
}

QSize ListSheetActionButton::sizeHint() const
{
    return layoutListSheetAction(_item, textFont()).size.toSize();
}

void ListSheetActionButton::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    const QFont font = textFont();
    const ListSheetActionLayout l = layoutListSheetAction(_item, font);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel outline inside the widget and on whole pixels.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isDown())
        p.setBrush(colorWithOpacity(theme.color(ColorRole::OnSurface), 0.08));
    else
        p.setBrush(Qt::NoBrush);
    p.setPen(QPen(
        hasFocus() ? theme.color(ColorRole::Secondary) : theme.color(ColorRole::OutlinedButtonBorder), 1));
    p.drawRoundedRect(frame, KitStyles::kButtonRadius, KitStyles::kButtonRadius);
    const QColor fg = foreground(theme);
    // The content is centred in whatever size the row gives the button.
    const QPointF offset((width() - l.size.width()) / 2, (height() - l.size.height()) / 2);
    if (!l.icon.isEmpty())
        paintTintedIcon(p, _item.icon, l.icon.translated(offset), fg);
    if (!l.text.isEmpty()) {
        p.setFont(font);
        p.setPen(fg);
        p.drawText(l.text.translated(offset), Qt::AlignCenter, _item.text.value_or(QString()));
    }
}
