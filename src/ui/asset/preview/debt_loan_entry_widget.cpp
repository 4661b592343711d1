/*
 * Paints the debt card with its two tiles and manages the setting that shows or hides it.
 * Transparent child controls take the taps, while the widget itself draws the tiles at their
 * geometry. Switching the card on saves at once; switching it off goes through a confirmation, and
 * only that saves the change. After either, onChanged tells the owner, because the card does not
 * lay out the list around it.
 */
#include "ui/asset/preview/debt_loan_entry_widget.h"

#include "asset/asset_stat.h"
#include "core/config/user_api_configs.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/asset/preview/asset_amount_visible.h"
#include "ui/asset/preview/asset_glyph_button.h"
#include "ui/asset/preview/asset_list_delegate.h"
#include "ui/asset/preview/asset_switch_sheet.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "utils/date_utils.h"

#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {
constexpr int kGap = 12;
constexpr int kPadding = 16;
constexpr int kTitleLine = 22;
constexpr int kTileHeight = 64;
constexpr int kTileGap = 10;
// Comes to 142: 12 above the card, 16 padding, 22 title, 12 space, 64 tile and 16 padding.
constexpr int kHeight = kGap + kPadding + kTitleLine + 12 + kTileHeight + kPadding;

} // namespace

bool DebtLoanEntryWidget::isEntryOpen()
{
    return UserApiConfigs::isOpenDebtLoan();
}

// Only stores the value, as 1 or 0. No card is refreshed from here, so callers run onChanged
// themselves afterwards.
void DebtLoanEntryWidget::setEntryOpen(bool open)
{
    // Kept on this device only.
    UserApiConfigs::saveConfigsNow(Json { { "open_debt_loan", open ? 1 : 0 } });
}

DebtLoanEntryWidget::DebtLoanEntryWidget(const AssetStat *stat, QWidget *parent)
    : QWidget(parent)
    , _stat(stat)
{
    setObjectName(QStringLiteral("debt_loan_entry"));
    _more = new AssetGlyphButton(
        AssetGlyphButton::Glyph::More, 20, QStringLiteral("debt_loan_more"), S::common_setting(), this);
    _more->setOnTap([this] { showSettings(); });
    _debtTile = new DVTappable(this);
    _debtTile->setSemantics(QStringLiteral("debt_loan_tile_debt"));
    // The callback is looked up at the tap, so the owner may set it after construction; without
    // one the tap does nothing.
    _debtTile->setOnTap([this] {
        if (onOpenHome)
            onOpenHome(51);
    });
    _loanTile = new DVTappable(this);
    _loanTile->setSemantics(QStringLiteral("debt_loan_tile_loan"));
    _loanTile->setOnTap([this] {
        if (onOpenHome)
            onOpenHome(52);
    });
    connect(
        &AssetAmountVisible::instance(), &AssetAmountVisible::changed, this, &DebtLoanEntryWidget::refresh);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    refresh();
}

// Needs both a signed-in session and the setting. It is evaluated on each call, so a sign-out
// shows up the next time the size is asked for.
bool DebtLoanEntryWidget::shown() const
{
    return SessionContext::instance().signedIn() && isEntryOpen();
}

QString DebtLoanEntryWidget::debtText() const
{
    // Masking here covers the painted tile and the spoken label together, since both take their
    // text from this method.
    if (!AssetAmountVisible::instance().visible())
        return QStringLiteral("****");
    // The tile's title already says which way the money goes, so the sign is dropped: -1200 and
    // 1200 read the same.
    return formatMoney(std::fabs(_stat->getDebtMoney()));
}

QString DebtLoanEntryWidget::loanText() const
{
    if (!AssetAmountVisible::instance().visible())
        return QStringLiteral("****");
    return formatMoney(std::fabs(_stat->getLoanMoney()));
}

// An absent card asks for zero height instead of hiding itself. The space is freed only when the
// owner reads the hint again, which is what onChanged is for.
QSize DebtLoanEntryWidget::sizeHint() const
{
    return { 360, shown() ? kHeight : 0 };
}

// Call after the statistics change: the labels are stored copies, while the painted amounts are
// read again by the repaint.
void DebtLoanEntryWidget::refresh()
{
    _debtTile->setSemanticsLabel(S::title_total_debt() + QStringLiteral("，") + debtText());
    _loanTile->setSemanticsLabel(S::title_total_loan() + QStringLiteral("，") + loanText());
    update();
}

void DebtLoanEntryWidget::showSettings()
{
    // The sheet's callbacks can run after the card is destroyed, for instance when the list
    // rebuilds its rows, so they hold it weakly.
    QPointer<DebtLoanEntryWidget> self = this;
    const bool openAtStart = isEntryOpen();
    AssetSwitchSheetOptions o;
    o.routeName = QStringLiteral("debt_loan_settings_sheet");
    o.title = S::common_setting();
    o.line = S::hint_show_debt_loan_wgt();
    o.identifier = QStringLiteral("debt_loan_settings_line");
    o.value = openAtStart;
    o.onSwitch = [self](bool on, std::function<void()> close) {
        if (on) {
            // Switched on: the sheet stays.
            setEntryOpen(true);
            if (self && self->onChanged)
                self->onChanged();
            return;
        }
        // The sheet closes before the question appears. Cancelling the dialog leaves the setting
        // on, as nothing has been saved yet.
        close();
        if (self)
            self->askToClose();
    };
    // A tap on the text closes the sheet in both cases and then acts on the state the sheet was
    // opened with. Opened while on, it asks to hide the card; opened while off, it switches the
    // card on, and if the switch already did so the same value is saved again.
    o.onLineTap = [self, openAtStart](std::function<void()> close) {
        close();
        if (!self)
            return;
        if (openAtStart) {
            self->askToClose();
            return;
        }
        setEntryOpen(true);
        if (self->onChanged)
            self->onChanged();
    };
    openAssetSwitchSheet(this, std::move(o));
}

void DebtLoanEntryWidget::askToClose()
{
    QPointer<DebtLoanEntryWidget> self = this;
    // Runs only on confirmation. The setting is saved even if the card has gone by then; just the
    // notification needs it alive.
    confirmAssetCardHide(this, S::msg_debt_loan_hidden(), QStringLiteral("debt_loan_close_dialog"), [self] {
        setEntryOpen(false);
        if (self && self->onChanged)
            self->onChanged();
    });
}

QRectF DebtLoanEntryWidget::cardRect() const
{
    const AssetRowStyle s = assetRowStyle(currentTheme());
    return QRectF(s.marginH, kGap, width() - 2 * s.marginH, height() - kGap);
}

void DebtLoanEntryWidget::resizeEvent(QResizeEvent *)
{
    const QRectF card = cardRect();
    _more->move(int(card.right() - kPadding - 20), int(card.top() + kPadding + 1));
    // The two tiles share what padding and gap leave: a card 328 wide gives (328 - 32 - 10) / 2 =
    // 143 each. An odd remainder is cut off and stays as a spare pixel on the right.
    const int tileW = int((card.width() - 2 * kPadding - kTileGap) / 2);
    const int top = int(card.top() + kPadding + kTitleLine + 12);
    _debtTile->setGeometry(int(card.left() + kPadding), top, tileW, kTileHeight);
    _loanTile->setGeometry(int(card.left() + kPadding) + tileW + kTileGap, top, tileW, kTileHeight);
}

void DebtLoanEntryWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    const AssetRowStyle s = assetRowStyle(theme);
    const QRectF card = cardRect();
    paintAssetCardFrame(p, rect(), card, s);

    const TextStyle title { 15, 700, primaryTextColorV2(theme) };
    p.setFont(title.font());
    p.setPen(title.color);
    // The width gives up 24 on the right for the 20-pixel icon, which leaves 4 between the two.
    p.drawText(
        QRectF(card.left() + kPadding, card.top() + kPadding, card.width() - 2 * kPadding - 24, kTitleLine),
        Qt::AlignLeft | Qt::AlignVCenter, S::debt_manage());

    const TextStyle small { 12, 400, secondaryTextColorV2(theme) };
    const TextStyle amount { 15, 700, primaryTextColorV2(theme) };
    // Draws one tile in r: background, circle with arrow, then name above amount. It changes the
    // painter's pen, brush and font without restoring them, so each part sets its own before
    // drawing.
    auto tile = [&](const QRect &r, const QString &name, const QString &value, bool in) {
        p.setBrush(s.input);
        p.setPen(QPen(s.page, 0.5));
        p.drawRoundedRect(QRectF(r), s.radius, s.radius);
        const double d = 32;
        const QRectF circle(r.left() + 12, r.center().y() - d / 2, d, d);
        p.setPen(Qt::NoPen);
        p.setBrush(s.card);
        p.drawEllipse(circle);
        // An arrow into or out of the circle stands for borrowed or lent.
        QPen pen(title.color, 1.6);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        const QPointF c = circle.center();
        // The line runs from tail a to tip b, in offsets from the circle's centre. Incoming goes
        // from upper right to lower left, outgoing the opposite way, and the two short strokes at
        // b point back towards the tail to form the head.
        const QPointF a = in ? c + QPointF(6, -6) : c + QPointF(-6, 6);
        const QPointF b = in ? c + QPointF(-5, 5) : c + QPointF(5, -5);
        p.drawLine(a, b);
        p.drawLine(b, b + (in ? QPointF(6, 0) : QPointF(-6, 0)));
        p.drawLine(b, b + (in ? QPointF(0, -6) : QPointF(0, 6)));
        // Starts 10 after the circle and ends 10 before the tile's edge. Of the 64 height 44
        // remain, so name and amount get 22 each.
        const QRectF text(
            circle.right() + 10, r.top() + 10, r.right() - circle.right() - 20, r.height() - 20);
        p.setFont(small.font());
        p.setPen(small.color);
        p.drawText(QRectF(text.left(), text.top(), text.width(), text.height() / 2),
            Qt::AlignLeft | Qt::AlignVCenter, name);
        p.setFont(amount.font());
        p.setPen(amount.color);
        p.drawText(QRectF(text.left(), text.center().y(), text.width(), text.height() / 2),
            Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(amount.font()).elidedText(value, Qt::ElideRight, int(text.width())));
    };
    // Using the controls' own geometry keeps the drawn tiles and their tap areas identical after
    // each resize.
    tile(_debtTile->geometry(), S::title_total_debt(), debtText(), true);
    tile(_loanTile->geometry(), S::title_total_loan(), loanText(), false);
}
