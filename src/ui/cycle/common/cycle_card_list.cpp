#include "ui/cycle/common/cycle_card_list.h"

#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionViewItem>

int CycleCardListModel::rowCount(const QModelIndex &parent) const
{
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
    const QRect r = fm.boundingRect(QRect(0, 0, width - 2 * (m.side + 4), 10000), Qt::TextWordWrap, tips);
    return { width, m.gap + r.height() + m.gap + m.tipsBottom };
}

void paintTips(QPainter *p, const QRect &row, const QString &tips, Margins m)
{
    const AppTheme &theme = currentTheme();
    p->setFont(theme.font(TextRole::BodySmall));
    p->setPen(theme.color(ColorRole::Hint));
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
        p->setPen(QPen(theme.color(ColorRole::FocusRingV2), 2));
        p->drawPath(shape);
    }
}
} // namespace cycle_card
