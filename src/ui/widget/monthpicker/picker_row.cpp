/*
 * Paints a setting row from its right end to its left, and offers a helper that swaps an open
 * picker for the book editor. The chevron's place fixes where the value ends, and the value's
 * width fixes how much is left for the title. Taps, press and focus come from PickerCell.
 */
#include "ui/widget/monthpicker/picker_row.h"

#include "ui/base/ui_base.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

PickerRow::PickerRow(QString title, QString value, Style style, QWidget *parent)
    : PickerCell(parent)
    , _title(std::move(title))
    , _value(std::move(value))
    , _style(style)
{
    setAccessibleName(_title + QStringLiteral("，") + _value);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PickerRow::setValue(QString value)
{
    _value = std::move(value);
    // The spoken name contains the value, so it has to be rebuilt whenever the value changes.
    setAccessibleName(_title + QStringLiteral("，") + _value);
    update();
}

QSize PickerRow::sizeHint() const
{
    const AppTheme &theme = currentTheme();
    // The taller of title font and chevron decides the height: a font 20 high with the default
    // padding gives 20 + 12 + 12 = 44.
    const double text = std::max(QFontMetricsF(theme.font(_style.titleRole)).height(), _style.chevronSize);
    return { 320, int(std::ceil(text)) + _style.padding.top() + _style.padding.bottom() };
}

void PickerRow::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).marginsRemoved(_style.padding.toMarginsF());
    const QRectF chevron(r.right() - _style.chevronSize, r.center().y() - _style.chevronSize / 2,
        _style.chevronSize, _style.chevronSize);
    paintChevron(p, chevron, ChevronStyle { _style.chevronSize, theme.color(ColorRole::Hint), true });

    const QFont valueFont = theme.font(_style.valueRole);
    const double valueWidth = QFontMetricsF(valueFont).horizontalAdvance(_value);
    // In a row 320 wide with the default style the chevron starts at 287 and the value ends at
    // 283. A value 50 wide then starts at 233, and the title may reach 225.
    const QRectF valueRect(chevron.left() - 4 - valueWidth, r.top(), valueWidth, r.height());
    p.setFont(valueFont);
    p.setPen(theme.text(_style.valueColorRole).color);
    p.drawText(valueRect, Qt::AlignVCenter | Qt::AlignRight, _value);

    p.setFont(theme.font(_style.titleRole));
    p.setPen(theme.text(_style.titleRole).color);
    p.drawText(QRectF(r.left(), r.top(), valueRect.left() - 8 - r.left(), r.height()),
        Qt::AlignVCenter | Qt::AlignLeft, _title);
    if (_style.divider)
        paintDivider(p, QRectF(rect()), theme);
    paintPickerCellState(p, QRectF(rect()).adjusted(2, 2, -2, -2), isDown(), hasFocus(), 4);
}

void closeAndEditBook(QWidget *context, Book book)
{
    // Looked up before the pop, because context may belong to the route being closed; it is not
    // used afterwards.
    Navigator *nav = Navigator::of(context);
    if (!nav)
        return;
    // The pop must come before the push, or it would act on the editor instead of the picker.
    nav->maybePop();
    const QVariantMap args { { QStringLiteral("editBook"), QVariant::fromValue(std::move(book)) } };
    NamedRoutes::push(Routes::kBookSubmit, args, nav);
}
