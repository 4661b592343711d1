/*
 * Lays out and paints a list of cards that ends in one row of tips. The model appends that row
 * after the cards and marks it with a role; the delegate asks for the role in both sizing and
 * painting, and sends the row either to the shared tips helpers or to the subclass's card hooks.
 * Sizing and painting must use the same margins, or text and cards no longer fit their rows.
 */
#include "ui/cycle/common/cycle_card_list.h"

#include "ui/theme/theme_state.h"
#include "ui/widget/label/chip_labels.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionViewItem>

#include <algorithm>

int CycleCardListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no children. With no cards there is still one row,
    // and row 0 is the tips.
    return parent.isValid() ? 0 : cardCount() + 1;
}

QVariant CycleCardListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == IsTipsRole)
        return isTips(index.row());
    if (role == Qt::AccessibleTextRole || role == Qt::DisplayRole)
        return isTips(index.row()) ? tipsText() : cardText(index.row());
    return {};
}

namespace cycle_card {
QSize tipsSize(int width, const QString &tips, Margins m)
{
    const QFontMetrics fm(currentTheme().font(TextRole::BodySmall));
    // The text is inset by side + 4 on both sides: a width of 360 with side 12 leaves 328 to wrap
    // in. The large height keeps the measurement from being bounded vertically.
    const QRect r = fm.boundingRect(QRect(0, 0, width - 2 * (m.side + 4), 10000), Qt::TextWordWrap, tips);
    // With gap 12 and tipsBottom 88, text 40 high gives 12 + 40 + 12 + 88 = 152.
    return { width, m.gap + r.height() + m.gap + m.tipsBottom };
}

void paintTips(QPainter *p, const QRect &row, const QString &tips, Margins m)
{
    const AppTheme &theme = currentTheme();
    p->setFont(theme.font(TextRole::BodySmall));
    p->setPen(theme.color(ColorRole::Hint));
    // Uses the same side inset as tipsSize(), so lines break where they were measured. A 152 high
    // row leaves 52 here: the 40 of text and the lower gap.
    const QRect r = row.adjusted(m.side + 4, m.gap, -m.side - 4, -m.tipsBottom);
    p->drawText(r, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, tips);
}

void paintShape(QPainter *p, const QStyleOptionViewItem &option, const QRect &card)
{
    const AppTheme &theme = currentTheme();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card), 12, 12);
    p->fillPath(shape, theme.color(ColorRole::CardBgV2));
    if (option.state & QStyle::State_HasFocus) {
        // Drawn after the fill so the ring stays on top. The pen is centred on the outline, so
        // half its width falls outside the card.
        p->setPen(QPen(theme.color(ColorRole::FocusRingV2), 2));
        p->drawPath(shape);
    }
}
} // namespace cycle_card

CycleCardDelegate::CycleCardDelegate(int minWidth, QObject *parent)
    : QStyledItemDelegate(parent)
    , _minWidth(minWidth)
{
}

QRect CycleCardDelegate::cardRect(const QRect &row)
{
    // The gap is taken off the top alone, which matches the kGap + cardHeight() of sizeHint() and
    // leaves the card exactly its own height.
    return row.adjusted(kSide, kGap, -kSide, 0);
}

QSize CycleCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A view narrower than the minimum still gets rows of `_minWidth`.
    const int width = std::max(_minWidth, option.rect.width());
    if (index.data(CycleCardListModel::IsTipsRole).toBool())
        return cycle_card::tipsSize(width, tips(), { kSide, kGap, kTipsBottom });
    return { width, kGap + cardHeight(index) };
}

void CycleCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (index.data(CycleCardListModel::IsTipsRole).toBool()) {
        cycle_card::paintTips(p, option.rect, tips(), { kSide, kGap, kTipsBottom });
    } else {
        const QRect card = cardRect(option.rect);
        // The frame goes first, because its fill would cover the card's content.
        cycle_card::paintShape(p, option, card);
        paintCard(p, index, card);
    }
    p->restore();
}

namespace cycle_card {
QSize paintStatusChip(QPainter *p, const QString &text, const QColor &fill, int right, int top)
{
    const AppTheme &theme = currentTheme();
    ChipLook look;
    look.fill = fill;
    look.text = theme.color(ColorRole::OnAccentV2);
    look.radius = 9;
    look.padding = QMargins(8, 1, 8, 1);
    look.font = theme.font(TextRole::BodySmall);
    const QSize chip = chipSize(look, text);
    // The chip grows leftwards from `right`: with right 300 and a chip 60 wide it starts at 240.
    paintChip(*p, QRectF(right - chip.width(), top, chip.width(), chip.height()), look, text);
    return chip;
}
} // namespace cycle_card
