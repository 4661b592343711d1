/*
 * Turns repeat tasks into card data and paints each one as a card. The model rebuilds its cards
 * whenever setTasks runs, and the delegate fetches them by row through cardAt, both to measure and
 * to draw. cardHeight and paintCard step through the same rows with the same sizes, so a change to
 * the spacing in one has to be made in the other, or content will overflow or leave a gap.
 */
#include "ui/cycle/repeattask/list/repeat_task_list_model.h"

#include "generated/l10n/s.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/option_row_styles.h"

#include <QDate>
#include <QPainter>
#include <QPainterPath>

RepeatTaskListModel::RepeatTaskListModel(QObject *parent)
    : CycleCardListModel(parent)
{
}

void RepeatTaskListModel::setTasks(std::vector<RepeatTask> tasks)
{
    // Tasks and cards are replaced inside one model reset, so attached views do not read new tasks
    // against old cards.
    beginResetModel();
    _tasks = std::move(tasks);
    // Built from _tasks, since the parameter has been moved from. The date is read once, so all
    // cards of this call are worked out for the same day.
    _cards = RepeatTaskCard::of(_tasks, QDate::currentDate());
    endResetModel();
}

QString RepeatTaskListModel::tipsText() const
{
    return RepeatTaskItemDelegate::tipsText();
}

QString RepeatTaskListModel::cardText(int row) const
{
    const RepeatTaskCard &c = cardAt(row);
    return c.title + QLatin1Char(' ') + c.moneyText + QLatin1Char(' ') + c.statusText;
}

namespace repeat_task_item_detail {
// Pixel sizes shared by the measuring, button and painting code, which keeps the three in step.
constexpr int kPad = 16;
constexpr int kIcon = 28;
constexpr int kLine = 20;
constexpr int kSmallLine = 18;
constexpr int kButton = 28;

QColor statusColor(RepeatTaskCard::Status s, const AppTheme &theme)
{
    switch (s) {
    case RepeatTaskCard::Status::Suspended:
        return AppColors::warning();
    case RepeatTaskCard::Status::Running:
        return theme.color(ColorRole::FavourableV2);
    case RepeatTaskCard::Status::Completed:
        return theme.color(ColorRole::Hint);
    default:
        return theme.color(ColorRole::UnfavourableV2);
    }
}

// Used for cards without an icon path. Transfers and repayments get a symbol, others the first
// character of the title, and an empty title gives an empty string.
QString iconLetter(const RepeatTaskCard &c)
{
    if (c.icon == RepeatTaskCard::Icon::Transfer)
        return QStringLiteral("⇄");
    if (c.icon == RepeatTaskCard::Icon::Repayment)
        return QStringLiteral("▭");
    return c.title.left(1);
}
} // namespace repeat_task_item_detail

RepeatTaskItemDelegate::RepeatTaskItemDelegate(QObject *parent)
    : CycleCardDelegate(200, parent)
{
}

QString RepeatTaskItemDelegate::tipsText()
{
    return S::repeattask_tips_1() + QLatin1Char('\n') + S::repeattask_tips_2() + QLatin1Char('\n')
        + S::repeattask_tips_3();
}

QRect RepeatTaskItemDelegate::recordsButtonRect(const QRect &card)
{
    namespace d = repeat_task_item_detail;
    // QRect::right() and bottom() are the last pixel inside, not one past it. For a 320 by 157
    // card at 0,0 they are 319 and 156, so the button starts at 275,112.
    return QRect(
        card.right() - d::kPad - d::kButton, card.bottom() - d::kPad - d::kButton, d::kButton, d::kButton);
}

// With neither remark nor next line the height is 16 + 20 + 77 + 28 + 16 = 157. A remark adds 18,
// giving 175, and a remark with a next line gives 183.
int RepeatTaskItemDelegate::cardHeight(const RepeatTaskCard &c)
{
    namespace d = repeat_task_item_detail;
    int h = d::kPad + d::kLine;
    if (!c.remark.isEmpty())
        h += d::kSmallLine;
    // In the order of paintCard: gap, caption row, amount row, gap, divider, gap. Together they
    // are 77.
    h += 12 + d::kSmallLine + 24 + 12 + 1 + 10;
    const int lines = c.nextLine.isEmpty() ? 1 : 2;
    // One text line is 18 high, so the 28 high button sets the height; two lines take 36 and
    // outgrow it.
    h += std::max(lines * d::kSmallLine, d::kButton) + d::kPad;
    return h;
}

int RepeatTaskItemDelegate::cardHeight(const QModelIndex &index) const
{
    // The unchecked cast requires the index to come straight from a RepeatTaskListModel; an index
    // of a proxy model would be read as the wrong type.
    return cardHeight(static_cast<const RepeatTaskListModel *>(index.model())->cardAt(index.row()));
}

void RepeatTaskItemDelegate::paintCard(QPainter *p, const QModelIndex &index, const QRect &card) const
{
    namespace d = repeat_task_item_detail;
    const auto *m = static_cast<const RepeatTaskListModel *>(index.model());
    const AppTheme &theme = currentTheme();
    const RepeatTaskCard &c = m->cardAt(index.row());
    const int left = card.left() + d::kPad;
    const int right = card.right() - d::kPad;
    int y = card.top() + d::kPad;

    // Icon, title, remark, status badge.
    IconPixmapCache::Badge badge;
    badge.path = c.iconPath;
    badge.letter = c.iconPath.isEmpty() ? d::iconLetter(c) : QString();
    badge.size = d::kIcon;
    badge.background = theme.color(ColorRole::SubtleBgV2);
    badge.foreground = theme.color(ColorRole::PrimaryTextV2);
    // The badge is made for the pixel density of the paint device, or for 1 when the painter has
    // none.
    badge.dpr = p->device() ? p->device()->devicePixelRatioF() : 1;
    const QImage icon = IconPixmapCache::instance().badge(badge);
    p->drawImage(QPoint(left, y - 4), icon);
    // Painted before the title because the returned chip size limits the title's width.
    const QSize chip
        = cycle_card::paintStatusChip(p, c.statusText, d::statusColor(c.status, theme), right, y);
    const int textLeft = left + d::kIcon + 10;
    p->setFont(textStyleOf(TextRole::BodyLarge, std::nullopt, 500).font());
    p->setPen(theme.color(ColorRole::PrimaryTextV2));
    // Leaves 8 pixels before the chip. With left 16, right 303 and a chip 50 wide, textLeft is 54
    // and the title gets 303 - 50 - 8 - 54 = 191.
    const int titleWidth = right - chip.width() - 8 - textLeft;
    p->drawText(QRect(textLeft, y, titleWidth, d::kLine), Qt::AlignVCenter | Qt::AlignLeft,
        p->fontMetrics().elidedText(c.title, Qt::ElideRight, titleWidth));
    y += d::kLine;
    if (!c.remark.isEmpty()) {
        p->setFont(theme.font(TextRole::BodySmall));
        p->setPen(theme.color(ColorRole::Hint));
        p->drawText(QRect(textLeft, y, right - textLeft, d::kSmallLine), Qt::AlignVCenter | Qt::AlignLeft,
            p->fontMetrics().elidedText(c.remark, Qt::ElideRight, right - textLeft));
        // Advances only when there is a remark, as cardHeight does.
        y += d::kSmallLine;
    }
    y += 12;

    // Amount and runs.
    p->setFont(theme.font(TextRole::BodySmall));
    p->setPen(theme.color(ColorRole::Hint));
    p->drawText(
        QRect(left, y, right - left, d::kSmallLine), Qt::AlignVCenter | Qt::AlignLeft, S::repeattask_money());
    p->drawText(QRect(left, y, right - left, d::kSmallLine), Qt::AlignVCenter | Qt::AlignRight,
        S::repeattask_count());
    y += d::kSmallLine;
    p->setFont(textStyleOf(TextRole::TitleMedium, std::nullopt, 700).font());
    p->setPen(getBillColor(c.billType, theme.isDark()));
    p->drawText(QRect(left, y, right - left, 24), Qt::AlignVCenter | Qt::AlignLeft, c.moneyText);
    // Has to be measured while the amount's font is still set, since the extra text switches to a
    // smaller one and starts 2 pixels after this width.
    const int moneyWidth = p->fontMetrics().horizontalAdvance(c.moneyText);
    if (!c.extraText.isEmpty()) {
        p->setFont(theme.font(TextRole::BodySmall));
        p->setPen(getBillColor(c.extraIsFee ? 0 : 1, theme.isDark()));
        p->drawText(
            QRect(left + moneyWidth + 2, y, right - left, 24), Qt::AlignVCenter | Qt::AlignLeft, c.extraText);
    }
    // Font and pen are set again because the amount, and the extra text if there is one, left
    // other values on the painter.
    p->setFont(textStyleOf(TextRole::TitleMedium, std::nullopt, 700).font());
    p->setPen(theme.color(ColorRole::PrimaryTextV2));
    p->drawText(QRect(left, y, right - left, 24), Qt::AlignVCenter | Qt::AlignRight, c.countText);
    y += 24 + 12;
    p->setPen(QPen(theme.color(ColorRole::DividerV2), 0.5));
    p->drawLine(QPointF(left, y + 0.5), QPointF(right, y + 0.5));
    y += 1 + 10;

    // Rule, next run and the records button.
    const QRect button = recordsButtonRect(card);
    const int textRight = button.left() - 8;
    p->setFont(theme.font(TextRole::BodySmall));
    p->setPen(theme.color(ColorRole::SecondaryTextV2));
    p->drawText(QRect(left, y, textRight - left, d::kSmallLine), Qt::AlignVCenter | Qt::AlignLeft,
        p->fontMetrics().elidedText(c.ruleLine, Qt::ElideRight, textRight - left));
    if (!c.nextLine.isEmpty()) {
        p->setPen(theme.color(ColorRole::Hint));
        p->drawText(QRect(left, y + d::kSmallLine, textRight - left, d::kSmallLine),
            Qt::AlignVCenter | Qt::AlignLeft,
            p->fontMetrics().elidedText(c.nextLine, Qt::ElideRight, textRight - left));
    }
    p->setPen(QPen(theme.color(ColorRole::DividerV2), 1));
    p->setBrush(Qt::NoBrush);
    // The half pixel inset keeps the one pixel outline inside the button's rectangle.
    p->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p->setPen(QPen(theme.color(ColorRole::SecondaryTextV2), 1.5));
    const QPointF mid = QRectF(button).center();
    // Draws three bars 12 pixels long, at 4 above, on and 4 below the centre.
    for (int i = -1; i <= 1; ++i)
        p->drawLine(QPointF(mid.x() - 6, mid.y() + i * 4), QPointF(mid.x() + 6, mid.y() + i * 4));
}
