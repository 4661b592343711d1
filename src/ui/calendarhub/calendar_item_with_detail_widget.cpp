/*
 * Draws one day cell as a rounded card split into three equal bands of text. The constructor
 * stores the fields, and no method shown here changes them afterwards. Both the accessible name
 * and the painted text come from lines(), so they cannot drift apart, while spacing() insets the
 * card from the cell's position in the grid.
 */
#include "ui/calendarhub/calendar_item_with_detail_widget.h"

#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "utils/date_utils.h"

#include <QPainter>

CalendarItemWithDetailWidget::CalendarItemWithDetailWidget(Fields fields, QWidget *parent)
    : DVTappable(parent)
    , _f(std::move(fields))
{
    setObjectName(QStringLiteral("calendar_day_") + QString::number(_f.day.day()));
    const QStringList l = lines();
    setAccessibleName((l.value(0) + QLatin1Char(' ') + l.value(1)).trimmed());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A width of zero or less leaves the sizing to the layout; otherwise the fraction is dropped,
    // so 51.7 becomes 51.
    if (_f.cellWidth > 0)
        setFixedWidth(int(_f.cellWidth));
    setCheckable(true);
    setChecked(_f.focused);
    // Colours are looked up in paintEvent, so a repaint is enough to follow a theme change.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

// Either amount above zero hides the lunar name. An income-only day puts its income on the second
// line, not the third, so a line's index does not tell its kind.
QStringList CalendarItemWithDetailWidget::lines() const
{
    QStringList out { twoDigits(_f.day.day()) };
    if (_f.spend > 0 || _f.income > 0) {
        if (_f.spend > 0)
            out << QLatin1Char('-') + CalendarHubRules::amountText(_f.spend);
        if (_f.income > 0)
            out << QLatin1Char('+') + CalendarHubRules::amountText(_f.income);
    } else if (_f.lunar && !_f.lunar->isEmpty()) {
        out << *_f.lunar;
    }
    while (out.size() < 3)
        out << QString();
    return out;
}

QMargins CalendarItemWithDetailWidget::spacing() const
{
    // Two neighbours contribute 2 each, which makes the inner gap 4, the same as at the outer
    // edge. With 5 rows, row 4 gets the wider bottom margin.
    return QMargins(_f.pos.column == 0 ? 4 : 2, _f.pos.row == 0 ? 4 : 2, _f.pos.column == 6 ? 4 : 2,
        _f.pos.row == _f.rows - 1 ? 4 : 2);
}

void CalendarItemWithDetailWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    const QRectF card = QRectF(rect()).marginsRemoved(QMarginsF(spacing()));
    QColor fill = theme.color(_f.focused ? ColorRole::Secondary : ColorRole::Hint);
    fill.setAlphaF(_f.focused ? 0.2 : 0.07);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(card, 6, 6);

    const QColor secondary = theme.color(ColorRole::Secondary);
    QFont dayFont = theme.font(TextRole::BodyMedium);
    dayFont.setWeight(QFont::Medium);
    QFont small = theme.font(TextRole::BodySmall);
    small.setPixelSize(10);
    const QStringList l = lines();
    const double lineH = card.height() / 3.0;
    p.setFont(dayFont);
    p.setPen(_f.focused ? secondary : theme.color(ColorRole::MainText));
    p.drawText(QRectF(card.left(), card.top(), card.width(), lineH), Qt::AlignCenter, l.value(0));
    p.setFont(small);
    const bool amounts = _f.spend > 0 || _f.income > 0;
    for (int i = 1; i < 3; ++i) {
        const QString text = l.value(i);
        if (text.isEmpty())
            continue;
        QColor c = theme.color(ColorRole::CaptionText);
        // The sign decides the colour because the second line may hold either spending or income.
        if (amounts)
            c = getBillColor(text.startsWith(QLatin1Char('-')) ? 0 : 1);
        if (_f.focused)
            c = secondary;
        p.setPen(c);
        p.drawText(QRectF(card.left() + 1, card.top() + lineH * i, card.width() - 2, lineH),
            Qt::AlignCenter | Qt::TextWordWrap, text);
    }
}
