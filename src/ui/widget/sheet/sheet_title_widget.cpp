/*
 * Shows a sheet's title row by painting the texts itself while a layout places the action buttons.
 * The layout holds just a stretch and the buttons, and textRect() derives the room for the texts
 * from where the buttons ended up. Title and subtitle are elided to that room.
 */
#include "ui/widget/sheet/sheet_title_widget.h"

#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/sheet/listsheet/list_sheet_action_button.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
// The list-tile padding of first-generation rows.
constexpr int kPaddingH = 12;
} // namespace

// Used for both measuring and painting the title. The colour stays invalid because just the font
// is taken; paintEvent() picks the pen from the theme.
QFont sheetTitleFont()
{
    return TextStyle { 18, 600, QColor() }.font();
}

SheetTitleWidget::SheetTitleWidget(
    QString title, std::optional<QString> subTitle, QList<ActionItem> actions, QWidget *parent)
    : QWidget(parent)
    , _title(std::move(title))
    , _subTitle(std::move(subTitle))
{
    setObjectName(QStringLiteral("sheet_title"));
    setAccessibleName(_title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPaddingH, 0, kPaddingH, 0);
    row->setSpacing(kActionSpacing);
    // The stretch pushes the buttons to the end and leaves the space in which the title is
    // painted.
    row->addStretch(1);
    for (const ActionItem &a : actions) {
        QWidget *w = ListSheetActionButton::build(a, this);
        _actionViews.append(w);
        row->addWidget(w, 0, Qt::AlignVCenter);
    }
    _actions = row;
}

void SheetTitleWidget::setTitle(const QString &title)
{
    _title = title;
    setAccessibleName(title);
    // The width hint depends on the title, so the parent layout has to ask again; update() then
    // repaints the text.
    updateGeometry();
    update();
}

QSize SheetTitleWidget::sizeHint() const
{
    // The presence of a subtitle counts, not its content: an empty string still gives the taller
    // row.
    const int h = _subTitle ? kHeightWithSubtitle : kHeight;
    const QFontMetrics fm(sheetTitleFont());
    int w = 2 * kPaddingH + fm.horizontalAdvance(_title);
    for (QWidget *a : _actionViews)
        w += kActionSpacing + a->sizeHint().width();
    return { w, h };
}

QSize SheetTitleWidget::minimumSizeHint() const
{
    // The row may become narrower than its title, which is then elided, but it keeps its height.
    return { 0, sizeHint().height() };
}

QRectF SheetTitleWidget::textRect() const
{
    // Example: at a width of 360 without buttons the text runs from 12 to 348. If the leftmost
    // button starts at 308, it ends at 308 - 12 = 296, which leaves a width of 284.
    double right = width() - kPaddingH;
    if (!_actionViews.isEmpty()) {
        double left = right;
        for (QWidget *a : _actionViews)
            left = std::min(left, double(a->geometry().left()));
        right = left - kActionSpacing;
    }
    return QRectF(kPaddingH, 0, std::max(0.0, right - kPaddingH), height());
}

void SheetTitleWidget::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = textRect();
    const QFont titleFont = sheetTitleFont();
    const QFontMetricsF tm(titleFont);
    const QString title = tm.elidedText(_title, Qt::ElideRight, r.width());
    p.setFont(titleFont);
    p.setPen(theme.text(TextRole::BodyLarge).color);
    if (_subTitle) {
        const TextStyle &small = theme.text(TextRole::BodySmall);
        const QFontMetricsF sm(small.font());
        // Both lines are centred as one block with no extra space between them.
        const double block = tm.height() + sm.height();
        const double top = (height() - block) / 2;
        p.drawText(QRectF(r.left(), top, r.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
        p.setFont(small.font());
        p.setPen(small.color);
        p.drawText(QRectF(r.left(), top + tm.height(), r.width(), sm.height()),
            Qt::AlignLeft | Qt::AlignVCenter, sm.elidedText(*_subTitle, Qt::ElideRight, r.width()));
    } else {
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, title);
    }
    // Drawn last, so that the line lies over the texts.
    paintDivider(p, rect(), theme);
}
