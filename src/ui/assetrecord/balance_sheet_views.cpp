/*
 * Paints monthly balance sheets as a timeline of cards, and runs the detail page that breaks one
 * sheet into account rows. The timeline delegate turns a model row into card parameters and hands
 * the drawing to a free function. On the detail page, the page owns the sheet and its model
 * borrows a raw pointer to it, so each change of sheet must be followed by a rebuild. The delegate
 * draws straight from that borrowed sheet. A refresh event starts a coroutine that reloads the
 * month, swaps the sheet and rebuilds the rows.
 */
#include "ui/assetrecord/balance_sheet_views.h"

#include "asset/credit/asset_list_label.h"
#include "assetrecord/assettrend/asset_trend_data_loader.h"
#include "assetrecord/data/balance_sheet_colors.h"
#include "assetrecord/data/debt_ratio.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/async/fire_and_forget.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/row_click_list_view.h"
#include "utils/date_utils.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace balance_views_detail {
constexpr double kCircle = 32;
// Width kept free left of the card for the month circle, which starts 12 in and is 32 wide, so it
// ends at 44 of these 48.
constexpr double kTimelineWidth = 48;
constexpr double kCardHeight = 184;
constexpr double kRadius = 10;
constexpr double kPad = 16;

// Formats the totals of a sheet with the common currency sign; the amount of a single account goes
// through balanceSheetRowAmount, which takes the sign from its asset.
QString money(double v)
{
    return formatMoney(v, -1, CurrencyHelper::getCommonCurrencySign(), 2, false, true);
}

QFont fontOf(double size, int weight)
{
    TextStyle t;
    t.size = size;
    t.weight = weight;
    return t.font();
}
} // namespace balance_views_detail

QString balanceSheetRowAmount(const AssetSnapshot &snap)
{
    // A snapshot may come without its asset; the sign lookup then receives a null pointer.
    const Asset *a = snap.asset ? &*snap.asset : nullptr;
    return formatMoney(snap.getDisplayValue(), -1, CurrencyHelper::getAssetSign(a), 2, false, true);
}

std::optional<QString> balanceSheetRowBaseAmount(const AssetSnapshot &snap)
{
    // No base value means no second line. The account row's height and the placing of its first
    // line test the same field, so the three must stay in step.
    if (!snap.valueInBase)
        return std::nullopt;
    return QStringLiteral("≈") + CurrencyHelper::getBaseCurrencySign()
        + formatMoney(*snap.valueInBase, -1, QString(), 2, false, true);
}

QString balanceSheetChangeText(double relativeChange)
{
    // Drops the sign, so callers must show the direction themselves, as the card does with an
    // arrow: -0.1234 gives "12.3%".
    return QString::number(std::fabs(relativeChange) * 100, 'f', 1) + u'%';
}

QRectF balanceSheetCardRect(const QRectF &row)
{
    using namespace balance_views_detail;
    // Leaves the timeline column on the left, 12 on the right and 8 above. A row 360 wide at the
    // origin gives a card from x 48 to 348 and from y 8 to 192, so a row has to be at least 192
    // high to hold it.
    return QRectF(row.left() + kTimelineWidth, row.top() + 8, row.width() - kTimelineWidth - 12, kCardHeight);
}

// Draws one timeline row from top to bottom: connecting lines, month circle, then the card with
// net balance, change, the two totals and the share bar. Positions are fixed offsets from the
// inner card rectangle, so a change to one block's height means moving those below it.
void paintBalanceSheetCard(QPainter &p, const QRectF &rect, const BalanceSheet &sheet,
    const BalanceSheetCardParams &params, const AppTheme &theme)
{
    using namespace balance_views_detail;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = theme.color(ColorRole::AccentV2);
    // The circle sits 8 below the top of the row, level with the top of the card, and is centred
    // 28 from the left edge.
    const QPointF centre(rect.left() + 12 + kCircle / 2, rect.top() + 8 + kCircle / 2);
    QColor lineColor = theme.color(ColorRole::Hint);
    lineColor.setAlphaF(0.1);
    p.setPen(QPen(lineColor, 1.5));
    // The lines run to the row's edges so that neighbouring rows join into one timeline. The first
    // row has nothing above it and the last nothing below, so those halves are left out.
    if (!params.first)
        p.drawLine(QPointF(centre.x(), rect.top()), QPointF(centre.x(), centre.y() - kCircle / 2));
    if (!params.last)
        p.drawLine(QPointF(centre.x(), centre.y() + kCircle / 2), QPointF(centre.x(), rect.bottom()));
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(centre, kCircle / 2, kCircle / 2);
    p.setPen(theme.color(ColorRole::OnAccentV2));
    p.setFont(fontOf(13, 600));
    const QDate month = fromSeconds(sheet.timeInSec).date();
    p.drawText(QRectF(centre.x() - kCircle / 2, centre.y() - kCircle / 2, kCircle, kCircle), Qt::AlignCenter,
        twoDigits(month.month()));
    // A month without data keeps its circle and lines, so the timeline has no gap, but gets no
    // card. The painter must be restored on this early exit too.
    if (!sheet.isSet()) {
        p.restore();
        return;
    }
    const QRectF card = balanceSheetCardRect(rect);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.color(ColorRole::CardBgV2));
    p.drawRoundedRect(card, kRadius, kRadius);
    // The content area that the offsets below count from. With a card 300 wide it is 268 by 154:
    // the divider lies at 80, the totals end at 128 and the bar fills 149 to 154.
    const QRectF in = card.adjusted(kPad, kPad - 2, -kPad, -kPad);
    const QColor text = theme.color(ColorRole::PrimaryTextV2);
    const QColor sub = theme.color(ColorRole::SecondaryTextV2);
    p.setFont(fontOf(12, 400));
    p.setPen(sub);
    p.drawText(QRectF(in.left(), in.top(), in.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
        S::balance_sheet_balance());
    if (params.realtime) {
        const QString tag = S::balance_sheet_realtime();
        p.setFont(fontOf(11, 700));
        // The tag is as wide as its text plus 6 on each side. The font has to be set before
        // measuring, since the metrics come from the painter's current font.
        const double w = p.fontMetrics().horizontalAdvance(tag) + 12;
        const QRectF box(card.right() - w, card.top(), w, 22);
        QColor soft = accent;
        soft.setAlphaF(0.2);
        QPainterPath path;
        path.addRoundedRect(box, 6, 6);
        p.fillPath(path, soft);
        p.setPen(accent);
        p.drawText(box, Qt::AlignCenter, tag);
    }
    const auto [change, relative] = sheet.getDiffValue();
    p.setFont(fontOf(22, 700));
    p.setPen(text);
    const QString net = money(sheet.getTotalBalance());
    const QRectF netBox(in.left(), in.top() + 20, in.width(), 32);
    p.drawText(netBox, Qt::AlignLeft | Qt::AlignVCenter, net);
    // A change of exactly zero counts as an increase, so it gets the "add" caption and the colour
    // that goes with it.
    const bool up = change >= 0;
    const QColor upColor = getBillColor(1, theme.isDark());
    const QColor downColor = getBillColor(0, theme.isDark());
    // The percentage badge is left out when the relative change is zero; the absolute change below
    // is drawn in any case.
    if (relative != 0) {
        // Measures the net balance while its 22 size font is still set, to put the badge 8 to its
        // right. Setting the badge font first would give too small a width and an overlap.
        const double x = in.left() + p.fontMetrics().horizontalAdvance(net) + 8;
        p.setFont(fontOf(11, 600));
        const QString label
            = balanceSheetChangeText(relative) + (relative > 0 ? QStringLiteral(" ↑") : QStringLiteral(" ↓"));
        const double w = p.fontMetrics().horizontalAdvance(label) + 10;
        const QColor c = relative > 0 ? upColor : downColor;
        QColor soft = c;
        soft.setAlphaF(0.1);
        const QRectF box(x, netBox.center().y() - 10, w, 20);
        QPainterPath path;
        path.addRoundedRect(box, 4, 4);
        p.fillPath(path, soft);
        p.setPen(c);
        p.drawText(box, Qt::AlignCenter, label);
    }
    p.setFont(fontOf(12, 400));
    p.setPen(sub);
    const QString caption = (up ? S::balance_sheet_add_by() : S::balance_sheet_reduce_by()) + u' ';
    const QRectF changeBox(in.left(), in.top() + 54, in.width(), 18);
    p.drawText(changeBox, Qt::AlignLeft | Qt::AlignVCenter, caption);
    p.setPen(up ? upColor : downColor);
    // The amount starts where the caption ends, so caption and amount share one line in two
    // colours. It is drawn without a sign because the caption already tells the direction.
    p.drawText(changeBox.adjusted(p.fontMetrics().horizontalAdvance(caption), 0, 0, 0),
        Qt::AlignLeft | Qt::AlignVCenter, money(std::fabs(change)));
    p.setPen(QPen(theme.color(ColorRole::DividerV2), 0.5));
    const double divY = in.top() + 80;
    p.drawLine(QPointF(in.left(), divY), QPointF(in.right(), divY));
    const double half = in.width() / 2;
    p.setFont(fontOf(12, 400));
    p.setPen(sub);
    p.drawText(
        QRectF(in.left(), divY + 8, half, 16), Qt::AlignLeft | Qt::AlignVCenter, S::balance_sheet_asset());
    p.drawText(QRectF(in.left() + half, divY + 8, half, 16), Qt::AlignLeft | Qt::AlignVCenter,
        S::balance_sheet_liability());
    p.setFont(fontOf(15, 700));
    p.setPen(text);
    p.drawText(
        QRectF(in.left(), divY + 26, half, 22), Qt::AlignLeft | Qt::AlignVCenter, money(sheet.totalAsset));
    p.drawText(QRectF(in.left() + half, divY + 26, half, 22), Qt::AlignLeft | Qt::AlignVCenter,
        money(sheet.totalLiability));
    // The bar is filled with the liability colour first and the asset share is painted over it
    // from the left. At a share of 0.6 and a width of 268, the asset part covers 160.8.
    const QRectF bar(in.left(), in.bottom() - 5, in.width(), 5);
    QPainterPath track;
    track.addRoundedRect(bar, 2.5, 2.5);
    p.fillPath(track, balance_sheet_colors::liability());
    // Limits the share to 0 through 1 so that the asset part cannot run past the bar or get a
    // negative width.
    const double share = std::clamp(sheet.getPercent(), 0.0, 1.0);
    if (share > 0) {
        p.save();
        // Clipping to the rounded track lets a plain rectangle follow its round ends; the inner
        // save and restore keep the clip from outliving this step.
        p.setClipPath(track);
        p.fillRect(
            QRectF(bar.left(), bar.top(), bar.width() * share, bar.height()), balance_sheet_colors::asset());
        p.restore();
    }
    p.restore();
}

// Replaces the whole list inside a model reset, so views drop their old indexes and ask for the
// rows again. The pointers must not be null, because data and the delegate dereference them
// unchecked.
void BalanceSheetListModel::setSheets(std::vector<std::shared_ptr<BalanceSheet>> sheets)
{
    beginResetModel();
    _sheets = std::move(sheets);
    endResetModel();
}

int BalanceSheetListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invisible root has rows, and an item reports no children.
    return parent.isValid() ? 0 : int(_sheets.size());
}

QVariant BalanceSheetListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(_sheets.size()))
        return {};
    const BalanceSheet &s = *_sheets[index.row()];
    // The card is painted by the delegate, so this text serves callers that ask for words, such as
    // accessibility tools.
    if (role == Qt::AccessibleTextRole || role == Qt::DisplayRole)
        return time2YearMonth(s.timeInSec) + u' ' + S::balance_sheet_balance() + u' '
            + balance_views_detail::money(s.getTotalBalance());
    return {};
}

QSize BalanceSheetCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A row without data needs room only for its month circle, which ends at 40, so 48 is enough.
    // This must match the early return in paintBalanceSheetCard, which uses the same isSet test.
    const bool set = index.row() < int(_model->sheets().size()) && _model->sheets()[index.row()]->isSet();
    return QSize(option.rect.width(), set ? kRowHeight : 48);
}

void BalanceSheetCardDelegate::paint(
    QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto &sheets = _model->sheets();
    if (index.row() >= int(sheets.size()))
        return;
    BalanceSheetCardParams params;
    params.first = index.row() == 0;
    params.last = index.row() == int(sheets.size()) - 1;
    // Marks the card whose month is the current one, judged by the clock at each paint, so the tag
    // moves on when the month changes and the row is repainted.
    params.realtime = isSameMonth(sheets[index.row()]->timeInSec, nowSeconds());
    paintBalanceSheetCard(*p, QRectF(option.rect), *sheets[index.row()], params, currentTheme());
}

namespace balance_views_detail {
// The five levels, each a card in its colour.
class DebtRatioLevels : public QWidget {
public:
    DebtRatioLevels()
    {
        setObjectName(QStringLiteral("debt_ratio_levels"));
        // Each level takes a card of 72 and a gap of 12, the same 84 that paintEvent steps by;
        // five levels need 420.
        setMinimumHeight(int(levels.size()) * 84);
    }
    // Initialised before the constructor body runs, which is why the body can already use its
    // size.
    std::vector<DebtRatio> levels = DebtRatio::getLevels();

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = currentTheme().isDark();
        double y = 0;
        for (const DebtRatio &level : levels) {
            QRectF card(12, y, width() - 24, 72);
            QColor c = level.color;
            if (dark)
                c.setAlphaF(0.7);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(card, 8, 8);
            p.setPen(balance_sheet_colors::levelCardText());
            p.setFont(fontOf(14, 700));
            // Leaves a strip 20 high for title and range, which share it from opposite ends; the
            // hint below starts at 30 and can wrap within 36.
            const QRectF top = card.adjusted(12, 8, -12, -44);
            p.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, level.title);
            p.drawText(top, Qt::AlignRight | Qt::AlignVCenter, level.range);
            p.setFont(fontOf(11, 400));
            p.drawText(
                card.adjusted(12, 30, -12, -6), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, level.hint);
            y += 84;
        }
    }
};

// Kinds of row on the detail page. They are not stored but worked out from the row number and the
// item by kindOf, and they decide both height and drawing.
enum class ItemKind { Header, Group, SubGroup, Account, Footer };
} // namespace balance_views_detail

void DebtRatioSheet::show(QWidget *context)
{
    // The context goes in as a parameter, not as a capture: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    fireAndForget(
        [](QPointer<QWidget> from) -> QCoro::Task<> {
            if (!from)
                co_return;
            std::function<QWidget *()> builder = [] {
                DVBottomSheetV2::Options o;
                o.title = QStringLiteral("风险说明");
                o.child = new balance_views_detail::DebtRatioLevels();
                return static_cast<QWidget *>(new DVBottomSheetV2(std::move(o)));
            };
            SheetV2Options options;
            options.routeName = QStringLiteral("debt_ratio_sheet");
            co_await showSheetV2(from, std::move(builder), std::move(options));
        }(context),
        "debt ratio sheet");
}

// The detail page's rows: the debt-ratio header, the sheet's items, the footer.
class BalanceSheetItemModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // Borrowed from the page, which keeps the sheet alive. Null means no rows at all, not even
    // header and footer.
    const BalanceSheet *sheet = nullptr;
    // The account whose amount is being reloaded; its row shows an ellipsis in place of the
    // amount. Empty when no reload is running.
    std::optional<qint64> loadingId;

    // The fields above are plain values that notify nobody, so the view learns of a new sheet or
    // loading state only through this call.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // Two rows are added for header and footer. Five items give seven rows: 0 is the header, 1
        // to 5 map to items 0 to 4, and 6 is the footer. That is why an item is looked up with row
        // - 1 throughout.
        return parent.isValid() || !sheet ? 0 : int(sheet->items.size()) + 2;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::AccessibleTextRole || !sheet)
            return {};
        const int r = index.row();
        if (r == 0)
            return S::debt_ratio();
        if (r - 1 < int(sheet->items.size())) {
            const auto &item = sheet->items[r - 1];
            if (item.snap && item.snap->asset)
                return item.snap->asset->name;
            return BalanceSheetItemWrapper::getSubTypeName(item.subType);
        }
        return {};
    }
    // Needs a sheet to be set. The footer is ruled out before the item is read, since its row
    // number lies one past the last item.
    balance_views_detail::ItemKind kindOf(int row) const
    {
        using balance_views_detail::ItemKind;
        if (row == 0)
            return ItemKind::Header;
        if (row - 1 >= int(sheet->items.size()))
            return ItemKind::Footer;
        const auto &item = sheet->items[row - 1];
        return item.isGroupHeader()   ? ItemKind::Group
            : item.isSubGroupHeader() ? ItemKind::SubGroup
                                      : ItemKind::Account;
    }
};

namespace balance_views_detail {
class BalanceSheetItemDelegate : public QStyledItemDelegate {
public:
    BalanceSheetItemDelegate(BalanceSheetItemModel *model, QObject *parent)
        : QStyledItemDelegate(parent)
        , _model(model)
    {
    }
    // Heights must agree with the offsets used in paint. The header and group heights include a
    // gap of 12 above their box.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        switch (_model->kindOf(index.row())) {
        case ItemKind::Header:
            return { option.rect.width(), 96 };
        case ItemKind::Group:
            return { option.rect.width(), 64 };
        case ItemKind::SubGroup:
            return { option.rect.width(), 32 };
        case ItemKind::Account: {
            const auto &item = _model->sheet->items[index.row() - 1];
            // An account with a base currency value has two lines of amounts and needs the taller
            // row.
            return { option.rect.width(), item.snap && item.snap->valueInBase ? 64 : 52 };
        }
        case ItemKind::Footer:
            return { option.rect.width(), 88 };
        }
        return {};
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const AppTheme &theme = currentTheme();
        const BalanceSheet &sheet = *_model->sheet;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(option.rect).adjusted(12, 0, -12, 0);
        const QColor card = theme.color(ColorRole::CardBgV2);
        const QColor text = theme.color(ColorRole::PrimaryTextV2);
        const QColor sub = theme.color(ColorRole::SecondaryTextV2);
        const int row = index.row();
        switch (_model->kindOf(row)) {
        case ItemKind::Header: {
            const QRectF box = r.adjusted(0, 12, 0, 0);
            p->setPen(Qt::NoPen);
            p->setBrush(card);
            p->drawRoundedRect(box, kRadius, kRadius);
            const QRectF in = box.adjusted(kPad, 12, -kPad, -12);
            p->setPen(text);
            p->setFont(fontOf(16, 700));
            p->drawText(QRectF(in.left(), in.top(), in.width() / 2, 28), Qt::AlignLeft | Qt::AlignVCenter,
                S::debt_ratio());
            p->setPen(sub);
            p->setFont(fontOf(11, 400));
            p->drawText(QRectF(in.left(), in.top() + 30, in.width() * 0.6, 30),
                Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, S::debt_ratio_formula());
            // One ratio feeds both the percentage and the level tag, so the two cannot disagree;
            // 0.35 is formatted as 35.
            const double ratio = sheet.getDebtRatio();
            p->setPen(text);
            p->setFont(fontOf(18, 700));
            p->drawText(QRectF(in.left(), in.top(), in.width(), 28), Qt::AlignRight | Qt::AlignVCenter,
                formatMoney(ratio * 100) + u'%');
            const DebtRatio level = DebtRatio::getLevel(ratio);
            p->setFont(fontOf(11, 600));
            const double w = p->fontMetrics().horizontalAdvance(level.title) + 12;
            const QRectF tag(in.right() - w, in.top() + 34, w, 20);
            QColor soft = level.color;
            soft.setAlphaF(0.3);
            QPainterPath path;
            path.addRoundedRect(tag, 4, 4);
            p->fillPath(path, soft);
            // Dark themes write the tag in the level's own colour, light ones in the secondary
            // text colour; the background is the level colour at 0.3 in both.
            p->setPen(theme.isDark() ? level.color : sub);
            p->drawText(tag, Qt::AlignCenter, level.title);
            break;
        }
        case ItemKind::Group: {
            const auto &item = sheet.items[row - 1];
            const QRectF box = r.adjusted(0, 12, 0, 0);
            QPainterPath path;
            // The rounded shape reaches 10 below the box and is clipped there, so only the top
            // corners look round and the card runs on into the rows beneath.
            path.addRoundedRect(box.adjusted(0, 0, 0, kRadius), kRadius, kRadius);
            p->setClipRect(box);
            p->fillPath(path, card);
            p->setClipping(false);
            p->setPen(text);
            p->setFont(fontOf(17, 700));
            const bool assets = item.type == BalanceSheetItemWrapper::typeAsset;
            p->drawText(box.adjusted(kPad, 0, -kPad, 0), Qt::AlignLeft | Qt::AlignVCenter,
                assets ? S::balance_sheet_asset() : S::balance_sheet_liability());
            p->setFont(fontOf(15, 700));
            p->drawText(box.adjusted(kPad, 0, -kPad, 0), Qt::AlignRight | Qt::AlignVCenter,
                money(assets ? sheet.totalAsset : sheet.totalLiability));
            p->setPen(QPen(theme.color(ColorRole::DividerV2), 0.5));
            p->drawLine(QPointF(box.left(), box.bottom()), QPointF(box.right(), box.bottom()));
            break;
        }
        case ItemKind::SubGroup: {
            const auto &item = sheet.items[row - 1];
            p->fillRect(r, theme.color(ColorRole::DividerV2));
            p->setPen(text);
            p->setFont(fontOf(12, 700));
            p->drawText(r.adjusted(kPad, 0, -kPad, 0), Qt::AlignLeft | Qt::AlignVCenter,
                BalanceSheetItemWrapper::getSubTypeName(item.subType));
            break;
        }
        case ItemKind::Account: {
            const auto &item = sheet.items[row - 1];
            const AssetSnapshot &snap = *item.snap;
            QPainterPath path;
            if (item.isLast) {
                // The reverse of the group row: the shape starts 10 above the row and is clipped,
                // so only the bottom corners are round and the card closes here.
                path.addRoundedRect(r.adjusted(0, -kRadius, 0, 0), kRadius, kRadius);
                p->setClipRect(r);
            } else {
                path.addRect(r);
            }
            p->fillPath(path, card);
            p->setClipping(false);
            // The extra 16 on the right keeps the amounts clear of the arrow, whose tip lies 20
            // from the row's edge while the text ends at 32.
            const QRectF in = r.adjusted(kPad, 0, -kPad - 16, 0);
            p->setPen(text);
            p->setFont(fontOf(14, 500));
            const Asset *a = snap.asset ? &*snap.asset : nullptr;
            const QString name = a ? a->name : QString();
            QString label;
            if (a && a->status == Asset::statusHidden)
                label = AssetListLabel::hidden().text();
            else if (a && a->status == Asset::statusFinished)
                label = AssetListLabel::finished().text();
            // The name gets 55 percent of the width and is elided there, leaving the rest for the
            // amount. With a status label it is centred in the upper 60 percent of the row,
            // otherwise in the full height.
            p->drawText(QRectF(in.left(), in.top(), in.width() * 0.55,
                            label.isEmpty() ? in.height() : in.height() * 0.6),
                Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(name, Qt::ElideRight, int(in.width() * 0.55)));
            if (!label.isEmpty()) {
                p->setPen(sub);
                p->setFont(fontOf(10, 500));
                p->drawText(
                    QRectF(in.left(), in.top() + in.height() * 0.55, in.width() * 0.55, in.height() * 0.4),
                    Qt::AlignLeft | Qt::AlignTop, label);
            }
            // An empty loadingId compares unequal to any id, so without a reload each row shows
            // its amount.
            if (_model->loadingId == snap.assetid) {
                p->setPen(sub);
                p->drawText(in, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("…"));
            } else {
                p->setPen(text);
                p->setFont(fontOf(14, 600));
                // With a base value the account's own amount takes 8 to 34 and the base amount 34
                // to 54 of the 64 high row; alone it is centred.
                const QRectF top = snap.valueInBase ? QRectF(in.left(), in.top() + 8, in.width(), 26) : in;
                p->drawText(top, Qt::AlignRight | Qt::AlignVCenter, balanceSheetRowAmount(snap));
                if (const auto base = balanceSheetRowBaseAmount(snap)) {
                    p->setPen(sub);
                    p->setFont(fontOf(11, 400));
                    p->drawText(QRectF(in.left(), in.top() + 34, in.width(), 20),
                        Qt::AlignRight | Qt::AlignVCenter, *base);
                }
            }
            p->setPen(QPen(sub, 1.5));
            const QPointF c(r.right() - kPad - 4, r.center().y());
            p->drawLine(c + QPointF(-3, -4), c);
            p->drawLine(c + QPointF(-3, 4), c);
            // The last account has no divider, since the rounded end of the card already closes
            // the list.
            if (!item.isLast) {
                p->setPen(QPen(theme.color(ColorRole::DividerV2), 0.5));
                p->drawLine(QPointF(r.left() + kPad, r.bottom()), QPointF(r.right(), r.bottom()));
            }
            break;
        }
        case ItemKind::Footer:
            // Nothing is drawn; the row only adds empty space so the last card can scroll clear of
            // the bottom edge.
            break;
        }
        p->restore();
    }

private:
    BalanceSheetItemModel *_model;
};

} // namespace balance_views_detail

// A null sheet is replaced by an empty one with time 0, so the rest of the page can use _sheet
// without testing it.
BalanceSheetDetailPage::BalanceSheetDetailPage(
    DateFilter monthFilter, std::shared_ptr<BalanceSheet> sheet, QWidget *parent)
    : QWidget(parent)
    , _dateFilter(std::move(monthFilter))
    , _sheet(sheet ? std::move(sheet) : std::make_shared<BalanceSheet>(0))
{
    setObjectName(QStringLiteral("balance_sheet_detail_page"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *title = new QWidget;
    auto *tcol = new QVBoxLayout(title);
    tcol->setContentsMargins(0, 0, 0, 0);
    tcol->setSpacing(0);
    tcol->addWidget(themedLabel(
        S::balance_sheet(), DVAppBar::titleStyle(currentTheme()), textRoleColor(TextRole::AppBarTitle)));
    tcol->addWidget(
        themedLabel(QStringLiteral("%1-%2").arg(_dateFilter.year).arg(twoDigits(_dateFilter.month)),
            textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint)));
    auto *list = new RowClickListView(this);
    list->setObjectName(QStringLiteral("balance_sheet_detail_list"));
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are as wide as the viewport, also once a scroll bar narrows it.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setResizeMode(QListView::Adjust);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Set before the app bar is built, because the bar takes the list as its scroll area for tap
    // to top. The list therefore exists first, though it is added to the layout below the bar.
    _list = list;
    DVAppBarOptions bar;
    bar.titleWidget = title;
    bar.tapScrollToTop = true;
    bar.scrollArea = _list;
    col->addWidget(DVAppBar::build(bar, this));
    _model = new BalanceSheetItemModel(this);
    _model->sheet = _sheet.get();
    _list->setModel(_model);
    _list->setItemDelegate(new balance_views_detail::BalanceSheetItemDelegate(_model, _list));
    col->addWidget(_list, 1);
    QPointer<BalanceSheetDetailPage> self = this;
    // The header opens the explanation of the debt levels and a row with an asset opens that
    // asset's page; other rows, the footer included, do nothing.
    list->onClick = [self](int row, QPoint) {
        if (!self)
            return;
        if (row == 0) {
            DebtRatioSheet::show(self);
            return;
        }
        if (row - 1 < int(self->_sheet->items.size())) {
            const auto &item = self->_sheet->items[row - 1];
            if (item.snap && item.snap->asset)
                NamedRoutes::push(Routes::kAssetLine,
                    { { QStringLiteral("asset"), QVariant::fromValue(*item.snap->asset) } }, self);
        }
    };
    // Comes last, when the list and the model exist, because rebuild dereferences the model.
    initState();
}

BalanceSheetDetailPage::~BalanceSheetDetailPage()
{
    dispose();
}

void BalanceSheetDetailPage::start(QWidget *context, std::shared_ptr<BalanceSheet> sheet)
{
    // Without a sheet no page is opened; otherwise the route arguments share ownership of it.
    if (!sheet)
        return;
    NamedRoutes::push(Routes::kBalanceSheetDetail,
        { { QStringLiteral("sheet"), QVariant::fromValue(std::move(sheet)) } }, context);
}

EventMap BalanceSheetDetailPage::initEventBus()
{
    QPointer<BalanceSheetDetailPage> self = this;
    // The event's value is read as the asset id, and QVariant yields 0 when it cannot convert. The
    // guard covers an event that arrives after the page is gone.
    return { { QStringLiteral("asset_trend.refresh"), [self](const QVariant &v) {
                  if (self)
                      fireAndForget(self->_loadBalanceSheetFromDB(v.toLongLong()), "balance sheet reload");
              } } };
}

// Points the model at the current sheet and loading state, then resets it. Call it after any
// change to either; otherwise the model may keep a pointer to a released sheet.
void BalanceSheetDetailPage::rebuild()
{
    _model->sheet = _sheet.get();
    _model->loadingId = _loadingAssetId;
    _model->reset();
}

// Reloads the sheet of the page's month while the given asset's row shows as loading. The whole
// year is fetched and the month picked out: for March 2024 the range is January to December 2024.
QCoro::Task<> BalanceSheetDetailPage::_loadBalanceSheetFromDB(qint64 assetId)
{
    // The page can be closed while a load is suspended, so this pointer is checked after each
    // co_await before any member is touched.
    QPointer<BalanceSheetDetailPage> self = this;
    _loadingAssetId = assetId;
    rebuild();
    const int year = _dateFilter.year;
    const int month = _dateFilter.month;
    SheetList list = co_await AssetTrendDataLoader::load(
        DateFilter::create(year, 1), DateFilter::create(year, 12), true);
    if (!self)
        co_return;
    const YearMonth now = YearMonth::of(nowSeconds());
    // Only when the page shows the running month is the current balance sheet loaded too and put
    // at the end of the list.
    if (now.year == year && now.month == month) {
        list.push_back(co_await AssetTrendDataLoader::loadCurrentBalanceSheet());
        if (!self)
            co_return;
    }
    // The first sheet of the month wins, so the current one, added last, is used only if the load
    // brought none for that month. Without a match the old sheet stays.
    for (const auto &s : list) {
        const YearMonth ym = YearMonth::of(s->timeInSec);
        if (ym.year == year && ym.month == month) {
            _sheet = s;
            break;
        }
    }
    // Nothing suspends between the swap of the sheet and this rebuild, so the view cannot paint
    // through the model's old pointer in between.
    _loadingAssetId.reset();
    rebuild();
}
