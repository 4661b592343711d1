/*
 * Paints the totals card and lays three child controls over it: the eye, the total-assets column
 * and the debt column. The figures come from a statistics object the widget only points to, and
 * they are formatted afresh on each paint. The labels for screen readers are stored instead, so
 * refresh() has to run whenever the statistics change; only the visibility and theme signals are
 * connected here. Layout and painting each work out positions from the same constants and must
 * stay in step.
 */
#include "ui/asset/preview/asset_top_header_widget.h"

#include "asset/asset_stat.h"
#include "core/async/fire_and_forget.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/asset/preview/asset_amount_visible.h"
#include "ui/asset/preview/asset_glyph_button.h"
#include "ui/asset/preview/asset_list_delegate.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/styles/colors_v2.h"
#include "utils/date_utils.h"

#include <QPainter>

namespace {
constexpr int kGap = 12; // above the card
constexpr int kPadding = 16;
constexpr int kFirstLine = 18;
constexpr int kNetLine = 32;
constexpr int kTitleLine = 18;
constexpr int kAmountLine = 24;
// Adds up to 158, from the gap above the card down to its bottom padding. A change to the spacing
// in resizeEvent() or paintEvent() has to be made here too.
constexpr int kHeight
    = kGap + kPadding + kFirstLine + 6 + kNetLine + 12 + kTitleLine + 4 + kAmountLine + kPadding;

TextStyle smallStyle()
{
    return TextStyle { 12, 400, secondaryTextColorV2(currentTheme()) };
}
} // namespace

// The statistics are not owned and are already read by the refresh() at the end of the
// constructor, so they must be valid by then and outlive the widget.
AssetTopHeaderWidget::AssetTopHeaderWidget(const AssetStat *stat, QWidget *parent)
    : QWidget(parent)
    , _stat(stat)
{
    setObjectName(QStringLiteral("asset_top_header"));
    _eye = new AssetGlyphButton(
        AssetGlyphButton::Glyph::EyeOpen, 16, QStringLiteral("asset_amount_eye"), S::hide_amount(), this);
    // Only flips the shared state; this card's icon, labels and mask follow through the changed
    // signal connected below.
    _eye->setOnTap([] { AssetAmountVisible::instance().toggle(); });
    _total = new DVTappable(this);
    _total->setSemantics(QStringLiteral("asset_total_amount"));
    // Both conditions are checked at the tap, so a callback set after construction works and a
    // single-currency list does nothing.
    _total->setOnTap([this] {
        if (_stat->hasMultipleCurrency() && onCurrencyDetail)
            onCurrencyDetail();
    });
    _debt = new DVTappable(this);
    _debt->setSemantics(QStringLiteral("asset_total_debt"));
    _debt->setOnTap([this] {
        if (!_stat->needConvertCurrency())
            showDebtDetail();
    });
    connect(
        &AssetAmountVisible::instance(), &AssetAmountVisible::changed, this, &AssetTopHeaderWidget::refresh);
    // A repaint is enough for a theme change, since the colours are looked up while painting and
    // no label depends on them.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    refresh();
}

QSize AssetTopHeaderWidget::sizeHint() const
{
    return { 360, kHeight };
}

QString AssetTopHeaderWidget::netText() const
{
    return formatMoney(_stat->getLeft(), -1, CurrencyHelper::getBaseCurrencySign());
}

// While rates are still being converted a status text stands in for the sum, on screen as well as
// in the spoken label.
QString AssetTopHeaderWidget::totalText() const
{
    if (_stat->needConvertCurrency())
        return S::currency_converting();
    return formatMoney(_stat->getTotalMoney(), -1, CurrencyHelper::getBaseCurrencySign());
}

QString AssetTopHeaderWidget::debtText() const
{
    if (_stat->needConvertCurrency())
        return S::currency_converting();
    return formatMoney(_stat->getTotalLiability(), -1, CurrencyHelper::getBaseCurrencySign());
}

// Two lines, one for debts and one for credit cards, both in the base currency. Built when the
// dialog opens, so it shows the figures of that moment.
QString AssetTopHeaderWidget::debtDetailMessage() const
{
    const QString sign = CurrencyHelper::getBaseCurrencySign();
    return S::title_total_debt() + QStringLiteral(": ") + formatMoney(_stat->getDebtMoney(), -1, sign)
        + QLatin1Char('\n') + S::credit_card_title() + QStringLiteral(": ")
        + formatMoney(_stat->getTotalCredit(), -1, sign);
}

void AssetTopHeaderWidget::showDebtDetail()
{
    DVDialogV2TextOptions o;
    o.confirmText = S::common_close();
    auto *dialog = DVDialogV2::text(debtDetailMessage(), S::asset_total_debt(), o);
    fireAndForget(
        [](QPointer<QWidget> from, DVDialogV2 *d) -> QCoro::Task<> {
            if (from)
                co_await DVDialogV2::show(from, d, QStringLiteral("asset_total_debt_dialog"));
        }(this, dialog),
        "asset total debt dialog");
}

// Brings the eye, the spoken labels and the debt column's enabled state in line with the
// statistics and the visibility flag, then repaints. Call it after each change to the statistics.
void AssetTopHeaderWidget::refresh()
{
    const bool shown = AssetAmountVisible::instance().visible();
    _eye->setGlyph(shown ? AssetGlyphButton::Glyph::EyeOpen : AssetGlyphButton::Glyph::EyeClosed);
    _eye->setToolTip(shown ? S::hide_amount() : S::show_amount());
    _eye->setSemanticsLabel(shown ? S::hide_amount() : S::show_amount());
    // A hidden amount is left out of the spoken text too; otherwise a screen reader would read
    // aloud what the mask covers.
    auto spoken = [shown](const QString &title, const QString &amount) {
        return title + QStringLiteral("，")
            + (shown ? A11ySemantics::spokenMoneyText(amount) : S::a11y_amount_hidden());
    };
    setAccessibleName(spoken(S::net_assets(), netText()));
    _total->setSemanticsLabel(spoken(S::asset_total_amount(), totalText()));
    _total->setAccessibleDescription(
        _stat->hasMultipleCurrency() ? S::a11y_asset_currency_detail_hint() : QString());
    const bool converting = _stat->needConvertCurrency();
    // The debt dialog does not open during conversion, so the column is disabled and its hint
    // dropped until a later refresh finds the conversion done.
    _debt->setEnabled(!converting);
    _debt->setSemanticsLabel(spoken(S::asset_total_debt(), debtText()));
    _debt->setAccessibleDescription(converting ? QString() : S::a11y_asset_debt_detail_hint());
    update();
}

// The one source of the card's frame for both layout and painting: side margins from the row
// style, and the gap left free at the top.
QRectF AssetTopHeaderWidget::cardRect() const
{
    const AssetRowStyle s = assetRowStyle(currentTheme());
    return QRectF(s.marginH, kGap, width() - 2 * s.marginH, height() - kGap);
}

void AssetTopHeaderWidget::resizeEvent(QResizeEvent *)
{
    const QRectF card = cardRect();
    const QFontMetrics fm(smallStyle().font());
    // Measured in the font the title is painted with, so the eye sits 6 pixels after the text
    // whatever the language.
    const int titleW = fm.horizontalAdvance(S::net_assets());
    _eye->move(int(card.left() + kPadding + titleW + 6), int(card.top() + kPadding + 1));
    // Has to equal the y that paintEvent() reaches before drawing the columns: 12 + 16 + 18 + 6 +
    // 32 + 12 = 96. The columns are 46 high and end at 142, which leaves the 16 of bottom padding.
    const int columnsTop = int(card.top() + kPadding + kFirstLine + 6 + kNetLine + 12);
    const int columnW = int((card.width() - 2 * kPadding) / 2);
    _total->setGeometry(int(card.left() + kPadding), columnsTop, columnW, kTitleLine + 4 + kAmountLine);
    _debt->setGeometry(
        int(card.left() + kPadding) + columnW, columnsTop, columnW, kTitleLine + 4 + kAmountLine);
}

void AssetTopHeaderWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    const AssetRowStyle s = assetRowStyle(theme);
    const QRectF card = cardRect();
    paintAssetCardFrame(p, rect(), card, s);

    const bool shown = AssetAmountVisible::instance().visible();
    const TextStyle small = smallStyle();
    const double left = card.left() + kPadding;
    const double width = card.width() - 2 * kPadding;
    // Runs down the card as a cursor; each block adds its own height and the space below it.
    double y = card.top() + kPadding;
    p.setFont(small.font());
    p.setPen(small.color);
    p.drawText(QRectF(left, y, width, kFirstLine), Qt::AlignLeft | Qt::AlignVCenter, S::net_assets());
    y += kFirstLine + 6;

    const TextStyle big { 22, 700, primaryTextColorV2(theme) };
    const QRectF netBox(left, y, width, kNetLine);
    if (shown) {
        p.setFont(big.font());
        p.setPen(big.color);
        p.drawText(netBox, Qt::AlignLeft | Qt::AlignVCenter, netText());
    } else {
        // Takes the same box and text style as the amount, so toggling the eye moves nothing else
        // on the card.
        paintAmountMask(p, netBox, big, Qt::AlignLeft);
    }
    y += kNetLine + 12;

    const TextStyle amount { 15, 700, primaryTextColorV2(theme) };
    // Captures y by reference and so must be called only after y has moved past the net amount. It
    // draws the title, a help glyph and the value or its mask; taps go to the control lying over
    // the column.
    auto column = [&](double x, const QString &title, const QString &value) {
        const double columnW = width / 2;
        p.setFont(small.font());
        p.setPen(small.color);
        const QRectF titleBox(x, y, columnW, kTitleLine);
        p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, title);
        const double tw = QFontMetrics(small.font()).horizontalAdvance(title);
        paintAssetGlyph(p, AssetGlyphButton::Glyph::Help, QRectF(x + tw + 4, y + 3, 12, 12), small.color);
        // Stops 8 short of the column's edge, so a long total on the left is elided before it
        // touches the debt. With a card 328 wide, each column is 148 and its value box 140.
        const QRectF valueBox(x, y + kTitleLine + 4, columnW - 8, kAmountLine);
        if (shown) {
            p.setFont(amount.font());
            p.setPen(amount.color);
            p.drawText(valueBox, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(amount.font()).elidedText(value, Qt::ElideRight, int(valueBox.width())));
        } else {
            paintAmountMask(p, valueBox, amount, Qt::AlignLeft);
        }
    };
    column(left, S::asset_total_amount(), totalText());
    column(left + width / 2, S::asset_total_debt(), debtText());
}
