/*
 * Turns instalment plans into card texts and paints the cards. setPlans() converts each plan of a
 * delivered list once, through InstallmentCard::of(); after that the delegate and the page's tap
 * test work from the finished texts, so painting formats no money or dates. The card's height, the
 * paint positions and the note's rectangle are computed in separate functions from the same
 * constants, so a layout change has to be carried through all of them.
 */
#include "ui/cycle/installment/list/installment_list_model.h"

#include "core/cycle/installment/installment_utils.h"
#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/option_row_styles.h"
#include "utils/date_utils.h"

#include <QPainter>
#include <QPainterPath>

// The caller passes now in, so that the cards of one list take their next dates from the same
// moment. A plan without data gets its bare name as title and an empty account.
InstallmentCard InstallmentCard::of(const Installment &plan, const QDateTime &now)
{
    InstallmentCard c;
    const QString name = plan.name.value_or(QString());
    if (plan.data && plan.data->category)
        c.title = plan.data->category->name.value_or(QString()) + QLatin1Char('-') + name;
    else
        c.title = name;
    c.account = plan.data ? plan.data->asset.value_or(QString()) : QString();
    switch (plan.status) {
    case Installment::statusRunning:
        c.status = Status::Running;
        c.statusText = S::status_ing();
        break;
    case Installment::statusCompleted:
        c.status = Status::Done;
        c.statusText = S::status_done();
        break;
    case Installment::statusError:
        c.status = Status::Error;
        c.statusText = S::status_error();
        break;
    // An unlisted status code still gives a complete card. statusColor() paints it in the same
    // colour as an error, as both end in its default branch.
    default:
        c.status = Status::Other;
        c.statusText = S::status_none();
    }
    c.money = formatMoney(plan.money);
    c.fee = formatMoney(plan.fee);
    // Adds the amounts first and formats the result: 1000 of principal and 60 of interest become
    // the text for 1060.
    c.pay = formatMoney(plan.money + plan.fee);
    const QString day = QStringLiteral("yyyy-MM-dd");
    c.startLine = S::installment_start_date() + QLatin1Char(' ')
        + QDateTime::fromSecsSinceEpoch(plan.startInSec).toString(day);
    // Only a running plan has a next date. The empty text also decides the layout: boxHeight() and
    // paintCard() test nextLine, not the status.
    if (plan.status == Installment::statusRunning)
        c.nextLine = S::installment_next_date_prefix() + QLatin1Char(' ')
            + getInstallmentNextRepeatDate(plan.startInSec, now).toString(day);
    c.periods = QString::number(plan.count) + QLatin1Char('/') + QString::number(plan.totalCount);
    // At most one note is set, and the wider exclusion wins: a plan kept out of the debt says only
    // that, even if its interest is excluded too. A counted plan with a fee of 0 gets no note,
    // since there is no interest to leave out.
    if (plan.inCount != 1)
        c.debtNote = S::installment_incount_not();
    else if (!plan.isFeeInCount() && plan.fee > 0)
        c.debtNote = S::installment_fee_in_count_not();
    return c;
}

InstallmentListModel::InstallmentListModel(QObject *parent)
    : CycleCardListModel(parent)
{
}

// The change has to stay between the two reset calls, because attached views hold indexes and a
// row count from the old list. _cards is rebuilt in the order of _plans, so one row number is
// valid for both planAt() and cardAt().
void InstallmentListModel::setPlans(std::vector<Installment> plans)
{
    beginResetModel();
    _plans = std::move(plans);
    _cards.clear();
    const QDateTime now = QDateTime::currentDateTime();
    for (const Installment &p : _plans)
        _cards.push_back(InstallmentCard::of(p, now));
    endResetModel();
}

// Borrowed from the delegate, so the model's tips and the painted ones are the same text.
QString InstallmentListModel::tipsText() const
{
    return InstallmentItemDelegate::tipsText();
}

QString InstallmentListModel::cardText(int row) const
{
    const InstallmentCard &c = cardAt(row);
    return c.title + QLatin1Char(' ') + c.statusText + QLatin1Char(' ') + c.periods;
}

namespace installment_item_detail {
constexpr int kPad = 16;
constexpr int kLine = 22;
constexpr int kSmallLine = 18;
constexpr int kMoneyLine = 24;

QColor statusColor(InstallmentCard::Status s, const AppTheme &theme)
{
    switch (s) {
    case InstallmentCard::Status::Running:
        return theme.color(ColorRole::FavourableV2);
    case InstallmentCard::Status::Done:
        return theme.color(ColorRole::Hint);
    default:
        return theme.color(ColorRole::UnfavourableV2);
    }
}

// Padding of 10 above and below one or two lines of 18: 38 without a next date, 56 with one.
int boxHeight(const InstallmentCard &c)
{
    return 10 + (c.nextLine.isEmpty() ? 1 : 2) * kSmallLine + 10;
}
} // namespace installment_item_detail

InstallmentItemDelegate::InstallmentItemDelegate(QObject *parent)
    : CycleCardDelegate(240, parent)
{
}

QString InstallmentItemDelegate::tipsText()
{
    return S::installment_tips1() + QLatin1Char('\n') + S::installment_tips2() + QLatin1Char('\n')
        + S::installment_tips3() + QLatin1Char('\n') + S::installment_tips4();
}

// Must equal the steps by which paintCard() moves y, plus the bottom padding. A running plan
// without a note needs 77 down to the amounts, 52 for them, 56 for the box and 16 below, 201 in
// all; a note adds 26 and makes it 227.
int InstallmentItemDelegate::cardHeight(const InstallmentCard &c)
{
    namespace d = installment_item_detail;
    int h = d::kPad + d::kLine + d::kSmallLine + 10 + 1 + 10;
    h += d::kMoneyLine + d::kSmallLine + 10;
    h += d::boxHeight(c);
    if (!c.debtNote.isEmpty())
        h += 8 + d::kSmallLine;
    return h + d::kPad;
}

// Measured up from the card's bottom edge, so it can be found without painting. This fits only a
// card whose height came from cardHeight() for the same texts.
QRect InstallmentItemDelegate::noteRect(const QRect &card, const InstallmentCard &c)
{
    namespace d = installment_item_detail;
    if (c.debtNote.isEmpty())
        return {};
    return QRect(card.left() + d::kPad, card.bottom() - d::kPad - d::kSmallLine, card.width() - 2 * d::kPad,
        d::kSmallLine);
}

// The cast is unchecked: the view must use an InstallmentListModel directly, with no proxy model
// between, and the row must be a plan's, not the tips row.
int InstallmentItemDelegate::cardHeight(const QModelIndex &index) const
{
    return cardHeight(static_cast<const InstallmentListModel *>(index.model())->cardAt(index.row()));
}

void InstallmentItemDelegate::paintCard(QPainter *p, const QModelIndex &index, const QRect &card) const
{
    namespace d = installment_item_detail;
    const auto *m = static_cast<const InstallmentListModel *>(index.model());
    const AppTheme &theme = currentTheme();
    const InstallmentCard &c = m->cardAt(index.row());
    const int left = card.left() + d::kPad;
    const int right = card.right() - d::kPad;
    int y = card.top() + d::kPad;

    // Title, account and the status badge.
    const QSize chip
        = cycle_card::paintStatusChip(p, c.statusText, d::statusColor(c.status, theme), right, y + 2);
    // The badge is painted first because its width, which depends on the status text, limits the
    // title; 8 pixels stay free between them.
    const int titleWidth = right - chip.width() - 8 - left;
    // The font has to be set before elidedText(), as fontMetrics() measures with the painter's
    // current font.
    p->setFont(textStyleOf(TextRole::BodyLarge, std::nullopt, 600).font());
    p->setPen(theme.color(ColorRole::PrimaryTextV2));
    p->drawText(QRect(left, y, titleWidth, d::kLine), Qt::AlignVCenter | Qt::AlignLeft,
        p->fontMetrics().elidedText(c.title, Qt::ElideRight, titleWidth));
    y += d::kLine;
    p->setFont(theme.font(TextRole::BodySmall));
    p->setPen(theme.color(ColorRole::Hint));
    p->drawText(QRect(left, y, titleWidth, d::kSmallLine), Qt::AlignVCenter | Qt::AlignLeft,
        p->fontMetrics().elidedText(c.account, Qt::ElideRight, titleWidth));
    y += d::kSmallLine + 10;
    p->setPen(QPen(theme.color(ColorRole::DividerV2), 0.5));
    p->drawLine(QPointF(left, y + 0.5), QPointF(right, y + 0.5));
    y += 1 + 10;

    // Remaining principal, interest and their sum.
    const QStringList amounts { c.money, c.fee, c.pay };
    const QStringList captions { S::installment_left_money(), S::installment_left_fee(),
        S::installment_left_pay() };
    // Integer division: a width of 320 gives three columns of 106 and leaves 2 pixels unused at
    // the right.
    const int column = (right - left) / 3;
    for (int i = 0; i < 3; ++i) {
        const QRect cell(left + i * column, y, column, d::kMoneyLine);
        p->setFont(textStyleOf(TextRole::TitleMedium, 16, 700).font());
        p->setPen(theme.color(ColorRole::PrimaryTextV2));
        p->drawText(cell, Qt::AlignCenter, amounts.at(i));
        p->setFont(theme.font(TextRole::BodySmall));
        p->setPen(theme.color(ColorRole::Hint));
        p->drawText(cell.translated(0, d::kMoneyLine), Qt::AlignHCenter | Qt::AlignTop,
            p->fontMetrics().elidedText(captions.at(i), Qt::ElideRight, column - 4));
    }
    y += d::kMoneyLine + d::kSmallLine + 10;

    // The dates and the periods in a shaded box.
    const QRect box(left, y, right - left, d::boxHeight(c));
    QPainterPath boxShape;
    boxShape.addRoundedRect(QRectF(box), 8, 8);
    p->fillPath(boxShape, theme.color(ColorRole::SubtleBgV2));
    p->setFont(theme.font(TextRole::BodySmall));
    p->setPen(theme.color(ColorRole::SecondaryTextV2));
    // The text starts 10 pixels in and is 80 narrower than the box, which keeps the last 70 pixels
    // free for the periods.
    p->drawText(QRect(box.left() + 10, box.top() + 10, box.width() - 80, d::kSmallLine),
        Qt::AlignVCenter | Qt::AlignLeft, c.startLine);
    if (!c.nextLine.isEmpty())
        p->drawText(QRect(box.left() + 10, box.top() + 10 + d::kSmallLine, box.width() - 80, d::kSmallLine),
            Qt::AlignVCenter | Qt::AlignLeft, c.nextLine);
    p->setFont(textStyleOf(TextRole::BodyLarge, std::nullopt, 700).font());
    p->setPen(theme.color(ColorRole::PrimaryTextV2));
    p->drawText(box.adjusted(0, 0, -10, 0), Qt::AlignVCenter | Qt::AlignRight, c.periods);
    y += box.height();

    if (!c.debtNote.isEmpty()) {
        // Takes the shared rectangle instead of y, so the note is painted exactly where the page
        // looks for taps on it.
        const QRect note = noteRect(card, c);
        p->setFont(theme.font(TextRole::BodySmall));
        p->setPen(theme.color(ColorRole::Hint));
        p->drawText(note, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("ⓘ ") + c.debtNote);
    }
}
