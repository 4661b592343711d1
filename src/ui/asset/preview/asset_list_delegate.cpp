/*
 * Measures and paints the rows of the account list. The delegate reads an AssetListRow from the
 * model, builds an AssetRowStyle from the current theme and passes both to free functions, which
 * need only a painter and a rectangle. Heights and painting are worked out separately from the
 * same style fields, so assetRowHeight and the paint functions have to change together. Rows that
 * carry their own widget get just a background here and take their height from that widget. The
 * slide actions use one geometry for drawing and for hit testing.
 */
#include "ui/asset/preview/asset_list_delegate.h"

#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/ui_base.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/amount_mask_widget.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

// Collects the colours and fonts that depend on the theme; the sizes, and the slide colours not
// set here, keep the defaults of AssetRowStyle. The label style has no colour, because
// paintAssetLabel takes its colours from the label.
AssetRowStyle assetRowStyle(const AppTheme &theme)
{
    AssetRowStyle s;
    s.dark = theme.isDark();
    s.page = pageBgColorV2(theme);
    s.card = cardBgColorV2(theme);
    s.input = inputBgColorV2(theme);
    s.divider = theme.color(ColorRole::Divider);
    s.hint = theme.color(ColorRole::Hint);
    s.secondary = theme.color(ColorRole::Secondary);
    s.expense = getBillColor(0, theme.isDark());
    s.iconBackground = subtleBgColorV2(theme);
    s.title = TextStyle { 15, 700, primaryTextColorV2(theme) };
    s.name = TextStyle { 15, 400, primaryTextColorV2(theme) };
    s.money = TextStyle { 15, 700, primaryTextColorV2(theme) };
    s.small = TextStyle { 12, 400, tertiaryTextColorV2(theme) };
    s.label = TextStyle { AssetListLabel::kFontSize, 400, {} };
    s.slideDelete = theme.color(ColorRole::Error);
    return s;
}

namespace {

int extraHeight(const AssetListRow &row, const AssetRowStyle &s)
{
    const int lines = (row.grace ? 1 : 0) + (row.installmentText.isEmpty() ? 0 : 1);
    if (lines == 0)
        return 0;
    // One pixel for the divider, the inset above and below, and one line height for each entry
    // present. With both a grace period and instalments, that is 1 + 2 insets + 2 lines.
    // paintHeader takes the same parts off again to get its box.
    return 1 + 2 * s.extraInset + lines * s.extraLineHeight;
}

// A card shape with a chosen set of rounded corners.
QPainterPath cardPath(const QRectF &r, double radius, bool top, bool bottom)
{
    QPainterPath path;
    // A radius of 0 turns a corner into a plain right angle, so a header and the accounts under it
    // join into one card without a notch between them.
    const double tl = top ? radius : 0, bl = bottom ? radius : 0;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tl, r.top());
    if (tl > 0)
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + tl));
    path.lineTo(r.right(), r.bottom() - bl);
    if (bl > 0)
        path.quadTo(r.bottomRight(), QPointF(r.right() - bl, r.bottom()));
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - bl));
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        path.quadTo(r.topLeft(), QPointF(r.left() + tl, r.top()));
    path.closeSubpath();
    return path;
}

// Draws a single line, centred vertically and elided to the whole pixels of the box. A box that is
// measured from its own text therefore needs a little slack, which is why callers add a pixel or
// two. Without a colour argument the style's own colour is used.
void drawText(QPainter &p, const QRectF &box, const QString &text, const TextStyle &style,
    Qt::Alignment align, std::optional<QColor> color = std::nullopt)
{
    p.setFont(style.font());
    p.setPen(color.value_or(style.color));
    const QString shown = QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, int(box.width()));
    p.drawText(box, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

void paintIcon(QPainter &p, const QRectF &box, const AssetListRow &row, const AssetRowStyle &s)
{
    if (!row.iconPath.isEmpty()) {
        const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        // The image is requested in device pixels, so a 36 pixel box on a screen with a ratio of 2
        // asks for 72 and stays sharp.
        const QSize px(int(box.width() * dpr), int(box.height() * dpr));
        const QImage img = IconPixmapCache::instance().icon(row.iconPath, px);
        if (!img.isNull()) {
            p.drawImage(box, img);
            return;
        }
    }
    // No packaged or downloaded image: the name's first letter on a circle.
    p.setPen(Qt::NoPen);
    p.setBrush(s.iconBackground);
    p.drawEllipse(box);
    TextStyle letter = s.name;
    letter.color = s.small.color;
    // An empty name gives an empty string here, and only the circle is seen.
    drawText(p, box, row.name.left(1), letter, Qt::AlignHCenter);
}

void paintHeader(QPainter &p, const QRect &rect, const AssetListRow &row, const AssetRowStyle &s)
{
    // Must match the height given by assetRowHeight, which also leaves out the extra lines for a
    // folded group.
    const int extra = row.folded ? 0 : extraHeight(row, s);
    const QRectF card(rect.left() + s.marginH, rect.top() + s.headerGap, rect.width() - 2 * s.marginH,
        s.headerHeight + extra);
    p.setPen(Qt::NoPen);
    p.setBrush(s.card);
    // The lower corners are rounded only when the group is folded; otherwise the account rows
    // continue the card below.
    p.drawPath(cardPath(card, s.radius, true, row.folded));

    const QRectF line(card.left() + s.paddingH, card.top(), card.width() - 2 * s.paddingH, s.headerHeight);
    const double chevron = 17;
    const QRectF chevronBox(line.right() - chevron, line.center().y() - chevron / 2, chevron, chevron);
    paintChevron(p, chevronBox, { chevron, s.hint, row.folded });
    // The total gets the right half of the line less the chevron and a gap of 4, and the title
    // gets the left half, so the two cannot overlap.
    const QRectF totalBox(
        line.left() + line.width() / 2, line.top(), line.width() / 2 - chevron - 4, line.height());
    if (row.masked)
        paintAmountMask(p, totalBox, s.money);
    else
        drawText(p, totalBox, row.totalText, s.money, Qt::AlignRight);
    drawText(p, QRectF(line.left(), line.top(), line.width() / 2, line.height()), row.title, s.title,
        Qt::AlignLeft);

    if (extra == 0)
        return;
    p.fillRect(QRectF(card.left(), card.top() + s.headerHeight, card.width(), 0.5), s.divider);
    // After the divider pixel and both insets are taken off, the box is exactly as high as its
    // lines, so stepping y by one line height fills it.
    const QRectF box(card.left() + s.extraInset, card.top() + s.headerHeight + 1 + s.extraInset,
        card.width() - 2 * s.extraInset, extra - 1 - 2 * s.extraInset);
    p.setBrush(s.input);
    p.setPen(QPen(s.page, 0.5));
    p.drawRoundedRect(box, s.radius, s.radius);
    double y = box.top();
    // Draws one entry at the current y and moves y on, so the order of the calls below is the
    // order on screen. The title takes its natural width plus 12, and the detail and value share
    // what is left.
    auto extraLine = [&](const QString &title, const QString &detail, const QString &value) {
        const QRectF l(box.left() + 12, y, box.width() - 24, s.extraLineHeight);
        const double mark = 22;
        p.setPen(Qt::NoPen);
        p.setBrush(colorWithOpacity(s.secondary, 0.2));
        p.drawEllipse(QRectF(l.left(), l.center().y() - mark / 2, mark, mark));
        const double chev = 14;
        paintChevron(
            p, QRectF(l.right() - chev, l.center().y() - chev / 2, chev, chev), { chev, s.hint, true });
        const QRectF text(l.left() + mark + 12, l.top(), l.width() - mark - 12 - chev - 4, l.height());
        const double titleW = QFontMetrics(s.name.font()).horizontalAdvance(title) + 12;
        drawText(p, QRectF(text.left(), text.top(), titleW, text.height()), title, s.name, Qt::AlignLeft);
        const QString right = detail.isEmpty() ? value : detail + QStringLiteral("  ") + value;
        drawText(p, QRectF(text.left() + titleW, text.top(), text.width() - titleW, text.height()), right,
            s.small, Qt::AlignRight);
        y += s.extraLineHeight;
    };
    if (row.grace)
        extraLine(S::grace_period_today(), row.grace->cardName, row.grace->daysText);
    // The separator is needed only between two entries. Its inset of 46 is the padding of 12, the
    // mark of 22 and the gap of 12, so it starts under the text.
    if (row.grace && !row.installmentText.isEmpty())
        p.fillRect(QRectF(box.left() + 46, y, box.width() - 46, 1), s.page);
    if (!row.installmentText.isEmpty())
        extraLine(S::installment_list_title(), QString(), row.installmentText);
}

void paintFooter(QPainter &p, const QRect &rect, const AssetListRow &row, const AssetRowStyle &s)
{
    // The footer of a list that is not empty is plain space on the page colour already painted by
    // paintAssetRow.
    if (!row.empty)
        return;
    p.setFont(s.small.font());
    p.setPen(s.small.color);
    p.drawText(QRectF(rect).adjusted(s.marginH + 16, 0, -s.marginH - 16, 0),
        int(Qt::AlignCenter) | Qt::TextWordWrap, row.title);
}

void paintAccount(QPainter &p, const QRect &rect, const AssetListRow &row, const AssetRowStyle &s)
{
    const QRectF card(rect.left() + s.marginH, rect.top(), rect.width() - 2 * s.marginH, rect.height());
    p.setPen(Qt::NoPen);
    p.setBrush(s.card);
    // The upper corners are always straight, as a header or another account lies above; only the
    // last row closes the card.
    p.drawPath(cardPath(card, s.radius, false, row.lastInGroup));
    if (row.topDivider)
        p.fillRect(QRectF(card.left() + s.dividerIndent, card.top(), card.width() - s.dividerIndent, 0.5),
            s.divider);

    const QRectF inner = card.adjusted(s.paddingH, 12, -s.paddingH, -12);
    // On a credit row the icon lines up with the name at the top, because the bar and the labels
    // follow below; on other rows it is centred.
    const QRectF icon(inner.left(), row.isCredit ? inner.top() : inner.center().y() - s.iconSize / 2.0,
        s.iconSize, s.iconSize);
    paintIcon(p, icon, row, s);
    const double x = icon.right() + s.iconGap;
    const double w = inner.right() - x;
    const QFontMetrics moneyFm(s.money.font());
    // The amount is measured first and the name gets the rest, so a long name is elided before it
    // reaches the amount. A masked row is measured by its mask and not by the hidden text.
    const double moneyW = row.masked ? AmountMaskWidget::maskSize(s.money).width()
                                     : moneyFm.horizontalAdvance(row.moneyText) + 2;

    // Places the labels one after another, each moved on by the width that paintAssetLabel
    // returns, and gives back the x where the next item may start.
    auto paintLabels = [&](double left, double cy) {
        double lx = left;
        for (const AssetListLabel &label : row.labels)
            lx += paintAssetLabel(p, QPointF(lx, cy - 8), label, s);
        return lx;
    };

    if (!row.isCredit) {
        const bool hasLabels = !row.labels.isEmpty();
        // With labels the name moves into the upper half. In a row of 64 the inner height is 40,
        // so the name gets 22 and the labels are centred at 28 below the inner top.
        const double nameH = hasLabels ? inner.height() / 2 + 2 : inner.height();
        drawText(p, QRectF(x, inner.top(), w - moneyW - 12, nameH), row.name, s.name, Qt::AlignLeft);
        if (hasLabels)
            paintLabels(x, inner.top() + nameH + 6);
        const QRectF moneyBox(inner.right() - moneyW, inner.top(), moneyW, inner.height());
        if (row.masked)
            paintAmountMask(p, moneyBox, s.money);
        else
            drawText(p, moneyBox, row.moneyText, s.money, Qt::AlignRight);
        return;
    }

    const double lineH = 20;
    drawText(p, QRectF(x, inner.top(), w - moneyW - 12, lineH), row.name, s.name, Qt::AlignLeft);
    const QRectF moneyBox(inner.right() - moneyW, inner.top(), moneyW, lineH);
    if (row.masked)
        paintAmountMask(p, moneyBox, s.money);
    else
        drawText(p, moneyBox, row.moneyText, s.money, Qt::AlignRight);

    const QRectF bar(x, inner.top() + lineH + 8, w, s.barHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(colorWithOpacity(s.hint, 0.15));
    p.drawRoundedRect(bar, s.barHeight / 2.0, s.barHeight / 2.0);
    // The fill is the track's width times the share, which is not limited here, so the share has
    // to arrive within 0 to 1.
    if (row.hasLimit && row.share > 0) {
        p.setBrush(row.overdrawn ? s.expense : s.secondary);
        p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * row.share, bar.height()),
            s.barHeight / 2.0, s.barHeight / 2.0);
    }

    const double labelsY = bar.bottom() + 8;
    const QRectF labelsLine(x, labelsY, w, 18);
    // From here on lx is the first free x on the label line: the pay date, the note for a missing
    // limit and the labels each push it to the right.
    double lx = x;
    const QFontMetrics smallFm(s.small.font());
    if (!row.payDateText.isEmpty()) {
        const double pw = smallFm.horizontalAdvance(row.payDateText);
        drawText(p, QRectF(lx, labelsY, pw + 1, 18), row.payDateText, s.small, Qt::AlignLeft,
            row.payDateUrgent ? std::optional<QColor>(s.expense) : std::nullopt);
        lx += pw + 4;
    }
    if (!row.hasLimit) {
        const QString t = S::asset_credit_no_limit();
        const double tw = smallFm.horizontalAdvance(t);
        drawText(p, QRectF(lx, labelsY, tw + 1, 18), t, s.small, Qt::AlignLeft);
        lx += tw + 4;
    }
    lx = paintLabels(lx, labelsLine.center().y());
    if (!row.availableText.isEmpty()) {
        const double aw = smallFm.horizontalAdvance(row.availableText);
        if (row.masked) {
            const double maskW = AmountMaskWidget::maskSize(s.small).width();
            // The text ends where the mask begins, so the two read as one phrase.
            drawText(p, QRectF(labelsLine.right() - aw - maskW, labelsY, aw, 18), row.availableText, s.small,
                Qt::AlignRight);
            paintAmountMask(p, QRectF(labelsLine.right() - maskW, labelsY, maskW, 18), s.small);
        } else {
            // The text normally ends at the right edge, but its box does not start left of lx,
            // which keeps it off the labels.
            drawText(p, QRectF(std::max(lx, labelsLine.right() - aw - 1), labelsY, aw + 1, 18),
                row.availableText, s.small, Qt::AlignRight);
        }
    }
}

} // namespace

// Gives the heights of rows painted here. Other kinds get 0, since a card's height comes from its
// widget in sizeHint.
int assetRowHeight(const AssetListRow &row, const AssetRowStyle &s)
{
    switch (row.kind) {
    case AssetListRow::GroupHeader:
        return s.headerGap + s.headerHeight + (row.folded ? 0 : extraHeight(row, s));
    case AssetListRow::Account:
        return row.isCredit ? s.creditRowHeight : s.rowHeight;
    case AssetListRow::Footer:
        return row.empty ? s.guideHeight : s.footerHeight;
    default:
        return 0;
    }
}

namespace {
// The strip uncovered at the card's right edge, or an empty rectangle while the row is shut or has
// no actions. With a card of 360, a ratio of 0.5 and a progress of 0.5 it is 90 wide; a progress
// above 1 still gives 180, so an overshooting animation does not widen it.
QRectF slideArea(const QRect &rect, const AssetListRow &row, const AssetRowStyle &s)
{
    if (row.slideProgress <= 0 || row.slideActions.isEmpty())
        return {};
    const QRectF card(rect.left() + s.marginH, rect.top(), rect.width() - 2 * s.marginH, rect.height());
    const double w = card.width() * row.slideRatio * std::min(1.0, row.slideProgress);
    return QRectF(card.right() - w, card.top(), w, card.height());
}

QColor slideColor(AssetSlideAction::Kind kind, const AssetRowStyle &s)
{
    switch (kind) {
    case AssetSlideAction::Edit:
        return s.slideEdit;
    case AssetSlideAction::Delete:
        return s.slideDelete;
    case AssetSlideAction::Hide:
        return s.hint;
    case AssetSlideAction::Sort:
        return s.secondary;
    }
    // Reached only by a value outside the four kinds.
    return s.hint;
}

void paintSlidAccount(QPainter &p, const QRect &rect, const AssetListRow &row, const AssetRowStyle &s)
{
    const QRectF area = slideArea(rect, row, s);
    const QRectF card(rect.left() + s.marginH, rect.top(), rect.width() - 2 * s.marginH, rect.height());
    // Everything stays inside the card's outline, so the last row of a group
    // keeps its rounded lower corners under the action cells.
    p.save();
    p.setClipPath(cardPath(card, s.radius, false, row.lastInGroup));
    // The row itself moves out to the leading side.
    p.save();
    // The clip is set before the translation, so it stays in place over the uncovered part while
    // the row's content moves left beneath it. Intersecting keeps the rounded outline set above in
    // force.
    p.setClipRect(
        QRectF(card.left(), card.top(), area.left() - card.left(), card.height()), Qt::IntersectClip);
    p.translate(-area.width(), 0);
    paintAccount(p, rect, row, s);
    p.restore();
    for (int i = 0; i < row.slideActions.size(); ++i) {
        const AssetSlideAction &a = row.slideActions[i];
        const QRectF box = assetSlideActionRect(rect, row, s, i);
        QColor fill = slideColor(a.kind, s);
        // The action with the focus is marked by a darker fill; an index that matches no action
        // marks none.
        if (i == row.slideFocus)
            fill = fill.darker(130);
        p.fillRect(box, fill);
        drawText(p, box.adjusted(4, 0, -4, 0), a.text, TextStyle { 14, 500, s.slideText }, Qt::AlignHCenter);
    }
    p.restore();
}
} // namespace

QRectF assetSlideActionRect(const QRect &rect, const AssetListRow &row, const AssetRowStyle &s, int i)
{
    const QRectF area = slideArea(rect, row, s);
    // The empty area is tested before the division below; it also covers a row without actions, so
    // the divisor is at least 1.
    if (area.isEmpty() || i < 0 || i >= row.slideActions.size())
        return {};
    // The actions share the strip evenly: three of them in 180 pixels get 60 each, and they grow
    // together while the row slides open.
    const double w = area.width() / row.slideActions.size();
    return QRectF(area.left() + i * w, area.top(), w, area.height());
}

int assetSlideActionAt(const QRect &rect, const AssetListRow &row, const AssetRowStyle &s, QPoint pos)
{
    // The position must use the same coordinates as rect. On a shut row each cell is empty and
    // contains no point, so the result is -1. A point on the border of two cells counts for the
    // left one, because it is tested first.
    for (int i = 0; i < row.slideActions.size(); ++i)
        if (assetSlideActionRect(rect, row, s, i).contains(pos))
            return i;
    return -1;
}

void paintAssetRow(QPainter &p, const QRect &rect, const AssetListRow &row, const AssetRowStyle &s)
{
    // The state is saved around each row, so that pens, brushes and render hints do not leak into
    // whatever is painted next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Fills the whole row first, since the cards leave the side margins and the gap above a header
    // uncovered.
    p.fillRect(rect, s.page);
    switch (row.kind) {
    case AssetListRow::GroupHeader:
        paintHeader(p, rect, row, s);
        break;
    case AssetListRow::Account:
        if (row.slideProgress > 0 && !row.slideActions.isEmpty())
            paintSlidAccount(p, rect, row, s);
        else
            paintAccount(p, rect, row, s);
        break;
    case AssetListRow::Footer:
        paintFooter(p, rect, row, s);
        break;
    default:
        break;
    }
    p.restore();
}

int paintAssetLabel(QPainter &p, const QPointF &topLeft, const AssetListLabel &label, const AssetRowStyle &s)
{
    const QFont font = s.label.font();
    const QFontMetrics fm(font);
    const QString text = label.text();
    const QMargins outer = label.margins();
    // The box adds 4 pixels on each side of the text and 1 above and below it.
    const QRectF box(topLeft.x() + outer.left(), topLeft.y() + outer.top(), fm.horizontalAdvance(text) + 8,
        fm.height() + 2);
    const auto colors = label.colors(s.hint, s.dark);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colors.background);
    p.drawRoundedRect(box, s.labelRadius, s.labelRadius);
    p.setFont(font);
    p.setPen(colors.text);
    p.drawText(box, Qt::AlignCenter, text);
    p.restore();
    // Returns the full advance with the outer margins, rounded up so that neighbours do not touch.
    // A text of 30 with margins of 0 and 4 gives 38 + 4 = 42.
    return int(std::ceil(box.width())) + outer.left() + outer.right();
}

// Does not save the painter's state: afterwards there is no pen and the brush has the card colour,
// so callers set their own before drawing on. Smooth corners need antialiasing to be switched on
// by the caller.
void paintAssetCardFrame(QPainter &p, const QRect &whole, const QRectF &card, const AssetRowStyle &style)
{
    p.fillRect(whole, style.page);
    p.setPen(Qt::NoPen);
    p.setBrush(style.card);
    p.drawRoundedRect(card, style.radius, style.radius);
}

void paintAmountMask(QPainter &p, const QRectF &box, const TextStyle &style, Qt::Alignment align)
{
    const QSizeF size = AmountMaskWidget::maskSize(style);
    // Only the left flag is looked at; any other alignment puts the mask at the right edge.
    // Vertically it is always centred.
    const double x = align.testFlag(Qt::AlignLeft) ? box.left() : box.right() - size.width();
    AmountMaskWidget::paintMask(p, QPointF(x, box.center().y() - size.height() / 2), style);
}

QSize AssetListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option);
    const auto row = index.data(AssetListModel::RowRole).value<AssetListRow>();
    // The delegate's parent is expected to be the view; with another parent there are no index
    // widgets to ask.
    auto *view = qobject_cast<QAbstractItemView *>(parent());
    QWidget *w = view ? view->indexWidget(index) : nullptr;
    // A card row without a widget collapses to zero height.
    if (row.isCard())
        return QSize(1, w ? w->sizeHint().height() : 0);
    // The empty list's hint is the shared placeholder widget.
    if (row.kind == AssetListRow::Footer && w) {
        // Its hint wraps: ask for the height at the list's width.
        const int width = view->viewport()->width();
        const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
        // The placeholder can make the row taller than the style's height but not lower.
        return QSize(1, std::max(h, assetRowHeight(row, assetRowStyle(currentTheme()))));
    }
    // Rows take the viewport's width; a wider hint would widen the cards.
    return QSize(1, assetRowHeight(row, assetRowStyle(currentTheme())));
}

void AssetListDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto row = index.data(AssetListModel::RowRole).value<AssetListRow>();
    const AssetRowStyle style = assetRowStyle(currentTheme());
    auto *view = qobject_cast<QAbstractItemView *>(parent());
    // The index widget covers these rows, so only the page colour is painted behind it.
    if (row.isCard() || (row.kind == AssetListRow::Footer && view && view->indexWidget(index))) {
        painter->fillRect(option.rect, style.page);
        return;
    }
    paintAssetRow(*painter, option.rect, row, style);
    // The ring needs both the view's focus state and the delegate's own mark, and is drawn for
    // account rows only. It comes last so that it lies over the row, one pixel inside the card's
    // edge.
    if (_focusMarked && row.kind == AssetListRow::Account && (option.state & QStyle::State_HasFocus)) {
        const QRectF card(option.rect.left() + style.marginH, option.rect.top(),
            option.rect.width() - 2 * style.marginH, option.rect.height());
        paintFocusRing(*painter, card.adjusted(1, 1, -1, -1), FocusRingStyle {},
            themeColor(ColorRole::FocusRingV2), themeColor(ColorRole::FocusRingInnerV2));
    }
}
