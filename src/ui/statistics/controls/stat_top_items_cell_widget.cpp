/*
 * Draws one statistics figure as a caption above a bold value, and acts as a button when
 * isButton() holds. The constructor fixes the spoken label, focus and cursor from the fields;
 * sizing and painting read the same fields and the current theme later. sizeHint() and
 * paintEvent() share the same 2 px gap between the lines, so the two must change together.
 */
#include "ui/statistics/controls/stat_top_items_cell_widget.h"

#include "ui/a11y/a11y_semantics.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"

#include <QAccessible>
#include <QPainter>

StatTopItemsCellWidget::StatTopItemsCellWidget(Fields fields, QWidget *parent)
    : DVTappable(parent)
    , _f(std::move(fields))
{
    setObjectName(_f.semanticsIdentifier.value_or(QStringLiteral("stat_metric_cell")));
    setAccessibleName(spokenLabel(_f));
    // A plain cell is disabled and takes no focus, so keyboard users skip it.
    setEnabled(isButton());
    setFocusPolicy(isButton() ? Qt::StrongFocus : Qt::NoFocus);
    if (isButton())
        setCursor(Qt::PointingHandCursor);
    setOnTap([this] {
        // Calling an empty std::function throws, hence the check.
        if (_f.onTap)
            _f.onTap();
    });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

QString StatTopItemsCellWidget::spokenLabel(const Fields &f)
{
    // A full label wins over everything else. Otherwise the spoken caption replaces the visible
    // one if given, and the numeric amount is preferred to the displayed text, which is read out
    // when there is no amount.
    if (f.semanticsLabel)
        return *f.semanticsLabel;
    const QString caption = f.semanticsCaption.value_or(f.caption);
    if (!f.amount)
        return A11ySemantics::statMetricLabel(caption, f.valueText);
    return A11ySemantics::statMetricLabelFromValue(caption, *f.amount, f.currencySign.value_or(QString()));
}

QSize StatTopItemsCellWidget::sizeHint() const
{
    const AppTheme &theme = currentTheme();
    const QFontMetrics caption(theme.font(TextRole::BodySmall));
    const QFontMetrics value(buildMoneyBoldText().font());
    // The wider line decides, plus 8 px on each side: a 40 px caption over a 70 px value gives 86.
    const int w = std::max(caption.horizontalAdvance(_f.caption), value.horizontalAdvance(_f.valueText)) + 16;
    return QSize(w, caption.height() + 2 + value.height() + 16);
}

void StatTopItemsCellWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    // A plain cell paints no background, so whatever lies behind it shows through.
    if (isButton()) {
        QColor fill = theme.color(ColorRole::Card);
        if (isDown())
            fill = fill.darker(106);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    const QFont captionFont = theme.font(TextRole::BodySmall);
    TextStyle money = buildMoneyBoldText();
    QFont valueFont = money.font();
    const QFontMetricsF cm(captionFont);
    const QFontMetricsF vm(valueFont);
    const double h = cm.height() + 2 + vm.height();
    // Both lines are centred as one block: 14 + 2 + 20 px in a height of 52 starts at 8.
    const double top = (height() - h) / 2;
    p.setFont(captionFont);
    p.setPen(textRoleColor(TextRole::BodySmall)(theme));
    p.drawText(QRectF(0, top, width(), cm.height()), Qt::AlignCenter,
        cm.elidedText(_f.caption, Qt::ElideRight, width()));
    p.setFont(valueFont);
    p.setPen(money.color.isValid() ? money.color : theme.color(ColorRole::MainText));
    // In a cell narrower than its hint, long text ends in an ellipsis instead of running over the
    // neighbouring cell.
    p.drawText(QRectF(0, top + cm.height() + 2, width(), vm.height()), Qt::AlignCenter,
        vm.elidedText(_f.valueText, Qt::ElideRight, width()));
}
