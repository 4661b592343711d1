/*
 * Draws the debt ratio card and handles hiding it. The figures are read from the sheet at each
 * paint and pass through static helpers that do the arithmetic and the wording. The shown() test
 * decides together on height, painting and taps, so a card that is switched off takes no room and
 * reacts to nothing. The more button leads to an option sheet, then to a confirmation, and only
 * that turns the switch off and calls onChanged.
 */
#include "ui/asset/preview/asset_balance_sheet_widget.h"

#include "assetrecord/data/balance_sheet.h"
#include "assetrecord/data/debt_ratio.h"
#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/home_page/home_switch_providers.h"
#include "core/session/session_context.h"
#include "core/settings/user_switches.h"
#include "generated/l10n/s.h"
#include "ui/asset/preview/asset_amount_visible.h"
#include "ui/asset/preview/asset_glyph_button.h"
#include "ui/asset/preview/asset_list_delegate.h"
#include "ui/asset/preview/asset_switch_sheet.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "utils/date_utils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kCardGap = 12;
constexpr int kCardPadding = 16;
constexpr int kHeaderLine = 22;
constexpr int kBarGap = 14;
constexpr int kBarThickness = 8;
constexpr int kSummaryLine = 20;
// Adds up to 120: the gap of 12 above the card, then 108 for the card itself. paintEvent stacks
// its parts with the same constants, so a change in one place needs the same change in the other.
constexpr int kCardHeight
    = kCardGap + kCardPadding + kHeaderLine + kBarGap + kBarThickness + 12 + kSummaryLine + kCardPadding;
} // namespace

// The sheet is not owned and is read again at each paint, so it must outlive the widget. Null is
// allowed and keeps the card hidden.
AssetBalanceSheetWidget::AssetBalanceSheetWidget(const BalanceSheet *sheet, QWidget *parent)
    : QWidget(parent)
    , _sheet(sheet)
{
    setObjectName(QStringLiteral("asset_balance_sheet_entry"));
    setAccessibleName(S::asset_balance_sheet_title());
    _more = new AssetGlyphButton(AssetGlyphButton::Glyph::More, 20,
        QStringLiteral("asset_balance_sheet_more"), S::common_setting(), this);
    _more->setOnTap([this] { showOptionSheet(); });
    // The widget's visibility is set just once, here; painting, size and taps ask shown() again on
    // their own.
    setVisible(shown());
}

double AssetBalanceSheetWidget::entryRatio(double totalAsset, double totalLiability)
{
    // Liabilities are expected as a negative sum. Assets of 1000 with liabilities of -250 give
    // 0.25. The result is not capped: assets of 100 with liabilities of -300 give 3, which the
    // text shows as a percentage while paintEvent limits the bar to its full width.
    if (totalLiability >= 0)
        return 0;
    return totalAsset > 0 ? std::fabs(totalLiability) / totalAsset : 1;
}

QColor AssetBalanceSheetWidget::barColor(double ratio, const QColor &accent)
{
    return ratio >= 0.7 ? DebtRatio::getLevel(ratio).color : accent;
}

QString AssetBalanceSheetWidget::summaryText(int assets, int liabilities, bool amountsShown)
{
    const QString a = amountsShown ? QString::number(assets) : QStringLiteral("**");
    const QString l = amountsShown ? QString::number(liabilities) : QStringLiteral("**");
    return a + S::asset_summary_count_1() + QStringLiteral(" | ") + l + S::asset_summary_count_2();
}

QString AssetBalanceSheetWidget::ratioText(double ratio, bool amountsShown)
{
    return S::debt_ratio() + QLatin1Char(' ')
        + (amountsShown ? formatMoney(ratio * 100) + QLatin1Char('%') : QStringLiteral("****"));
}

bool AssetBalanceSheetWidget::switchOn()
{
    return HomeSwitchProviders::instance().balanceSheetSwitchProvider.value();
}

void AssetBalanceSheetWidget::switchOff()
{
    // Works without a card instance, so confirmHide can still call it after the card is gone.
    UserSwitches::switchOff(UserSwitch::AssetRecord, Json(0));
}

bool AssetBalanceSheetWidget::shown() const
{
    return _sheet && switchOn();
}

double AssetBalanceSheetWidget::ratio() const
{
    return _sheet ? entryRatio(_sheet->totalAsset, _sheet->totalLiability) : 0;
}

QSize AssetBalanceSheetWidget::sizeHint() const
{
    // Zero height lets a layout that follows the hint close the gap when the card is off.
    return QSize(1, shown() ? kCardHeight : 0);
}

QRectF AssetBalanceSheetWidget::cardRect() const
{
    const AssetRowStyle s = assetRowStyle(currentTheme());
    // The gap above belongs to the widget but not to the card, so a tap there does not open
    // anything.
    return QRectF(s.marginH, kCardGap, width() - 2 * s.marginH, height() - kCardGap);
}

void AssetBalanceSheetWidget::resizeEvent(QResizeEvent *)
{
    const QRectF card = cardRect();
    // The button is 20 pixels in size, so the one extra pixel centres it in the 22 pixel header
    // line.
    _more->move(int(card.right() - kCardPadding - 20), int(card.top() + kCardPadding + 1));
}

void AssetBalanceSheetWidget::paintEvent(QPaintEvent *)
{
    if (!shown())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    const AssetRowStyle s = assetRowStyle(theme);
    const QRectF card = cardRect();
    paintAssetCardFrame(p, rect(), card, s);

    const QRectF inner = card.adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding);
    p.setFont(s.title.font());
    p.setPen(s.title.color);
    // The 28 pixels kept free on the right are the button's 20 and a gap of 8.
    p.drawText(QRectF(inner.left(), inner.top(), inner.width() - 28, kHeaderLine),
        int(Qt::AlignLeft | Qt::AlignVCenter), S::asset_balance_sheet_title());

    const double r = ratio();
    const QRectF track(inner.left(), inner.top() + kHeaderLine + kBarGap, inner.width(), kBarThickness);
    p.setPen(Qt::NoPen);
    p.setBrush(s.divider);
    p.drawRoundedRect(track, kBarThickness / 2.0, kBarThickness / 2.0);
    // Only the bar's length is limited; the colour and the text below use the full ratio.
    const double filled = track.width() * std::clamp(r, 0.0, 1.0);
    if (filled > 0) {
        p.setBrush(barColor(r, theme.color(ColorRole::AccentV2)));
        p.drawRoundedRect(QRectF(track.left(), track.top(), filled, track.height()), kBarThickness / 2.0,
            kBarThickness / 2.0);
    }

    const bool visible = AssetAmountVisible::instance().visible();
    // The line starts 56 pixels below the inner top and ends at 76, which is exactly the inner
    // height of a 108 pixel card.
    const QRectF bottom(inner.left(), track.bottom() + 12, inner.width(), kSummaryLine);
    p.setFont(s.small.font());
    p.setPen(s.small.color);
    p.drawText(bottom, int(Qt::AlignLeft | Qt::AlignVCenter),
        summaryText(_sheet->assetCount, _sheet->liabilityCount, visible));
    p.drawText(bottom, int(Qt::AlignRight | Qt::AlignVCenter), ratioText(r, visible));
}

void AssetBalanceSheetWidget::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && shown() && cardRect().contains(e->position()) && onOpen)
        onOpen();
}

void AssetBalanceSheetWidget::showOptionSheet()
{
    // The sheet's callbacks can run after the card has been destroyed, so they hold a QPointer and
    // test it before use.
    QPointer<AssetBalanceSheetWidget> self = this;
    AssetSwitchSheetOptions o;
    o.routeName = QStringLiteral("asset_balance_sheet_options");
    o.title = S::common_setting();
    o.line = S::balance_sheet() + QLatin1Char('&') + S::asset_line();
    o.identifier = QStringLiteral("asset_balance_sheet_switch_line");
    o.value = switchOn();
    // Only turning it off, or a tap on the line, asks to hide the card.
    o.onSwitch = [self](bool on, std::function<void()> close) {
        if (on)
            return;
        // The sheet is closed first, so that the confirmation does not open on top of it.
        close();
        if (self)
            self->confirmHide();
    };
    o.onLineTap = [self](std::function<void()> close) {
        close();
        if (self)
            self->confirmHide();
    };
    openAssetSwitchSheet(this, std::move(o));
}

void AssetBalanceSheetWidget::confirmHide()
{
    QPointer<AssetBalanceSheetWidget> self = this;
    confirmAssetCardHide(this,
        S::asset_balance_sheet_entry_hide_msg1() + QLatin1Char('\n')
            + S::asset_balance_sheet_entry_hide_msg2(),
        QStringLiteral("asset_balance_sheet_hide_dialog"), [self] {
            // The setting is changed even if the card has gone in the meantime; only the callback
            // needs the living card.
            switchOff();
            if (self && self->onChanged)
                self->onChanged();
        });
}
