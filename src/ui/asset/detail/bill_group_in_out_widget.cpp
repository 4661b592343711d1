/*
 * Paints the group header rows of an account's bill list and builds the card that breaks a group's
 * totals down. The delegate asks groupAt about a row: a group yields a BillGroupInOut of
 * ready-made texts for BillGroupInOutWidget to draw, and other rows go on to BillListDelegate.
 * sizeHint adds room above the first row and below the last, and paint takes it off again through
 * contentRect, so the two have to change together. The card is a child of the window and ends
 * itself from an event filter on the application.
 */
#include "ui/asset/detail/bill_group_in_out_widget.h"

#include "bean/billlist/bill_groups.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/detail/asset_detail_rules.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "utils/date_utils.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kInOutPad = 16;
constexpr int kInOutGap = 8;
constexpr double kInOutCorner = 8;

// totalsRect measures with this font and paint draws with it; if they differed, the column would
// no longer fit its text.
TextStyle inOutSmall(const BillRowStyle &s)
{
    TextStyle t = s.caption;
    t.color = s.bodyText;
    return t;
}

TextStyle inOutTitle(const BillRowStyle &s)
{
    TextStyle t = s.groupTitle;
    t.weight = 700;
    return t;
}

// The chevron is centred on c, 7 by 3.5 pointing down and 3.5 by 7 pointing right. Its pen and
// brush stay set on the painter, so the caller has to restore them.
void inOutArrow(QPainter &p, const QPointF &c, bool down, const QColor &color)
{
    QPen pen(color, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double h = 3.5;
    QPolygonF line;
    if (down)
        line << QPointF(c.x() - h, c.y() - h / 2) << QPointF(c.x(), c.y() + h / 2)
             << QPointF(c.x() + h, c.y() - h / 2);
    else
        line << QPointF(c.x() - h / 2, c.y() - h) << QPointF(c.x() + h / 2, c.y())
             << QPointF(c.x() - h / 2, c.y() + h);
    p.drawPolyline(line);
}
} // namespace

// dateRange is filled only when the cast finds a BillGroupCredit; otherwise it stays empty and
// paint centres the title on one line.
BillGroupInOut BillGroupInOut::of(AbsBillGroup &group, bool collapsed)
{
    BillGroupInOut g;
    g.title = group.getTitle();
    if (auto *credit = dynamic_cast<BillGroupCredit *>(&group))
        g.dateRange = credit->getDateRange();
    const InOutTotals totals = inOutTotals(group.statSet);
    const QString sign = CurrencyHelper::getCurrencySign(group.currency);
    g.inflowText = S::inflow() + QStringLiteral(": ") + formatMoney(totals.inflow, -1, sign);
    g.outflowText = S::outflow() + QStringLiteral(": ") + formatMoney(totals.outflow, -1, sign);
    g.collapsed = collapsed;
    return g;
}

// Works inwards from the right edge: in a row 400 wide at x 0, card.right() is 399, less 16, 14
// and 8 leaves 361, so texts 90 wide give left 271 and width 94. The extra 4 reach towards the
// arrow, and paint takes them off again when it places the text.
QRect BillGroupInOutWidget::totalsRect(const QRect &rect, const BillGroupInOut &g, const BillRowStyle &s)
{
    const QFontMetrics fm(inOutSmall(s).font());
    const int w = std::max(fm.horizontalAdvance(g.inflowText), fm.horizontalAdvance(g.outflowText));
    const QRect card = rect.adjusted(0, kTopMargin, 0, 0);
    const int right = card.right() - kInOutPad - kArrow - kInOutGap;
    return { right - w, card.top(), w + kInOutGap / 2, card.height() };
}

void BillGroupInOutWidget::paint(
    QPainter &p, const QRect &rect, const BillGroupInOut &g, const BillRowStyle &s)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect, s.groupBackground);
    const QRect card = rect.adjusted(0, kTopMargin, 0, 0);
    const CornerRadii radii = g.collapsed
        ? CornerRadii { kInOutCorner, kInOutCorner, kInOutCorner, kInOutCorner }
        : CornerRadii { kInOutCorner, kInOutCorner, 0, 0 };
    p.fillPath(roundedPath(QRectF(card), radii), s.groupCard);
    const QRect totals = totalsRect(rect, g, s);
    const TextStyle small = inOutSmall(s);
    const QFontMetrics sm(small.font());
    p.setFont(small.font());
    p.setPen(small.color);
    // The two totals meet here: in a row 68 high at y 0 the card starts at 12 and is 56 high, so
    // inflow ends and outflow starts at 40.
    const int mid = card.top() + card.height() / 2;
    p.drawText(QRect(totals.left(), mid - sm.height(), totals.width() - kInOutGap / 2, sm.height()),
        Qt::AlignRight | Qt::AlignVCenter, g.inflowText);
    p.drawText(QRect(totals.left(), mid, totals.width() - kInOutGap / 2, sm.height()),
        Qt::AlignRight | Qt::AlignVCenter, g.outflowText);
    const int titleLeft = card.left() + kInOutPad;
    // Wide totals can leave less than nothing for the title, so the width stops at 0.
    const int titleWidth = std::max(0, totals.left() - kInOutGap - titleLeft);
    const TextStyle title = inOutTitle(s);
    const QFontMetrics tm(title.font());
    p.setFont(title.font());
    p.setPen(title.color);
    const QString shownTitle = tm.elidedText(g.title, Qt::ElideRight, titleWidth);
    if (g.dateRange.isEmpty()) {
        p.drawText(QRect(titleLeft, card.top(), titleWidth, card.height()), Qt::AlignLeft | Qt::AlignVCenter,
            shownTitle);
    } else {
        p.drawText(QRect(titleLeft, mid - tm.height(), titleWidth, tm.height()),
            Qt::AlignLeft | Qt::AlignVCenter, shownTitle);
        const TextStyle range = s.caption;
        p.setFont(range.font());
        p.setPen(s.smallBody);
        p.drawText(QRect(titleLeft, mid + 1, titleWidth, QFontMetrics(range.font()).height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(range.font()).elidedText(g.dateRange, Qt::ElideRight, titleWidth));
    }
    inOutArrow(p, QPointF(card.right() - kInOutPad - kArrow / 2.0, mid), !g.collapsed, s.hint);
    p.restore();
}

AssetDetailListDelegate::AssetDetailListDelegate(BillListModel *model, QObject *parent)
    : BillListDelegate(parent)
    , _model(model)
{
}

// The style is rebuilt when the theme's generation has changed, or while the stored one is still
// 0. The reference is to the cached member, so a rebuild changes what an earlier caller holds.
const BillRowStyle &AssetDetailListDelegate::rowStyle() const
{
    const quint64 generation = ThemeState::instance().generation();
    if (generation != _generation || _generation == 0) {
        _style = billRowStyle(currentTheme());
        _generation = generation;
    }
    return _style;
}

// Gives nullopt for a model that is gone, a row out of range and a bill, so callers can pass a row
// unchecked. A list that is not collapsible counts as open.
std::optional<BillGroupInOut> AssetDetailListDelegate::groupAt(int row) const
{
    if (!_model || row < 0 || row >= _model->rowCount())
        return std::nullopt;
    const BillListRow &r = _model->rowAt(row);
    if (!r.isGroup())
        return std::nullopt;
    auto &list = const_cast<BillListCore &>(_model->list());
    return BillGroupInOut::of(*r.group, list.collapsible && list.isGroupCollapsed(*r.group));
}

// A single row is both first and last: with a lead of 100 and a trail of 80, a lone 68 high header
// takes 248, and contentRect cuts it back to 68.
int AssetDetailListDelegate::extraBelow(int row) const
{
    return _model && row == _model->rowCount() - 1 ? _trail : 0;
}

QRect AssetDetailListDelegate::contentRect(int row, const QRect &rect) const
{
    return rect.adjusted(0, extraAbove(row), 0, -extraBelow(row));
}

// The setters for the extra room only store a number, so a change shows once the view asks for
// sizes again.
QSize AssetDetailListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int extra = extraAbove(index.row()) + extraBelow(index.row());
    if (groupAt(index.row()))
        return { option.rect.width(), BillGroupInOutWidget::height() + extra };
    return BillListDelegate::sizeHint(option, index) + QSize(0, extra);
}

void AssetDetailListDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem o = option;
    o.rect = contentRect(index.row(), option.rect);
    if (const auto group = groupAt(index.row())) {
        BillGroupInOutWidget::paint(*painter, o.rect, *group, rowStyle());
        return;
    }
    BillListDelegate::paint(painter, o, index);
}

InOutPopMenuDivider::InOutPopMenuDivider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(16);
}

void InOutPopMenuDivider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // In the fixed height of 16 this band runs from 7.5 to 8.5.
    p.fillRect(QRectF(0, height() / 2.0 - 0.5, width(), 1), currentTheme().color(ColorRole::Divider));
}

InOutDetailsWidget::InOutDetailsWidget(
    const StatSet &set, const std::optional<QString> &currency, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("in_out_details"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(kInOutPad, 10, kInOutPad, 10);
    col->setSpacing(4);
    col->addWidget(themedLabel(S::asset_group_detail_title(),
        textStyleOf(TextRole::BodyMedium, std::nullopt, 700), textRoleColor(TextRole::BodyMedium)));
    const QString sign = CurrencyHelper::getCurrencySign(currency);
    for (const InOutLine &line : inOutBreakdown(set)) {
        if (line.divider) {
            col->addWidget(new InOutPopMenuDivider(this));
            continue;
        }
        QLabel *l = themedLabel(line.label + QStringLiteral(": ") + formatMoney(line.amount, -1, sign),
            textStyleOf(TextRole::BodySmall), textRoleColor(TextRole::BodySmall));
        l->setObjectName(QStringLiteral("in_out_line"));
        col->addWidget(l);
    }
    // Filtering the application lets the card see presses and keys meant for other widgets. Qt
    // drops the filter when the card is destroyed.
    qApp->installEventFilter(this);
}

// Returns null without a host. The window owns the card, which also deletes itself on closing, so
// a caller should not keep the plain pointer.
InOutDetailsWidget *InOutDetailsWidget::open(
    const StatSet &set, const std::optional<QString> &currency, QWidget *anchorHost, const QRect &anchor)
{
    QWidget *win = anchorHost ? anchorHost->window() : nullptr;
    if (!win)
        return nullptr;
    auto *card = new InOutDetailsWidget(set, currency, win);
    // The placement below needs the final size, which the card would not have before it is shown.
    card->adjustSize();
    QPoint at = anchorHost->mapTo(win, anchor.bottomLeft()) + QPoint(1, 8);
    // In a window 400 wide a card of 180 may start at 220 at most, so 272 becomes 220. The inner
    // max keeps the upper bound from falling below 0 when the card is wider than the window.
    at.setX(std::clamp(at.x(), 0, std::max(0, win->width() - card->width())));
    // Without room below, the card goes 8 above the anchor: with a window 600 high, a card of 120
    // and an anchor from 437 to 492, y 500 would end at 620, so it becomes 309.
    if (at.y() + card->height() > win->height())
        at.setY(std::max(0, anchorHost->mapTo(win, anchor.topLeft()).y() - card->height() - 8));
    card->move(at);
    card->show();
    card->raise();
    return card;
}

// Relies on children() keeping the order in which the entries were added. The title is a QLabel
// too and comes first; the layout matches neither cast and is skipped.
QStringList InOutDetailsWidget::entryTexts() const
{
    QStringList texts;
    for (QObject *child : children()) {
        if (auto *l = qobject_cast<QLabel *>(child))
            texts << l->text();
        else if (qobject_cast<InOutPopMenuDivider *>(child))
            texts << QString();
    }
    return texts;
}

void InOutDetailsWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    p.setPen(QPen(theme.color(ColorRole::Divider), 1));
    p.setBrush(theme.color(ColorRole::Card));
    // The half pixel inset keeps the 1 wide outline, which is centred on its path, inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kInOutCorner, kInOutCorner);
}

// deleteLater is needed because this filter is still running on the card. A press that closes it
// is passed on to its target, while Esc is consumed so that it does not also act on what lies
// behind.
bool InOutDetailsWidget::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || (w != this && !isAncestorOf(w))) {
            hide();
            deleteLater();
        }
    } else if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
        hide();
        deleteLater();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}
