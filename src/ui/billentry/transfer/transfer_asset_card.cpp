/*
 * Paints one account card and keeps its own copy of the account. The balance is shown in one of
 * two ways: as a child button when this is the out card and an account is set, otherwise as text
 * painted by the card. setAsset is where the two are switched, and paintEvent asks whether the
 * button is visible to choose between them. A click on the card is the inherited clicked signal,
 * while a click on the button emits fillAll with the balance.
 */
#include "ui/billentry/transfer/transfer_asset_card.h"

#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "utils/date_utils.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {
constexpr int kIcon = 28;
// Inset of the icon from the left edge and of the balance from the right edge.
constexpr int kPad = 14;

// The balance of the out card: a button of its own that fills the amount.
class FillBalanceButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    QSize sizeHint() const override
    {
        QFont f = font();
        f.setBold(true);
        return { QFontMetrics(f).horizontalAdvance(text()) + 8, 28 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(primaryTextColorV2(currentTheme()));
        p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, text());
        if (hasFocus()) {
            p.setPen(QPen(currentTheme().color(ColorRole::Secondary), 1, Qt::DashLine));
            // One pixel less each way, since a one-pixel outline on the full rectangle would fall
            // outside at the right and bottom.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
};
} // namespace

// Both sides create the fill button, but on the in card it stays hidden for good.
TransferAssetCard::TransferAssetCard(bool isOut, QWidget *parent)
    : QAbstractButton(parent)
    , _isOut(isOut)
    , _fill(new FillBalanceButton(this))
{
    setObjectName(
        isOut ? QStringLiteral("transfer_out_asset_picker") : QStringLiteral("transfer_in_asset_picker"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    _fill->setObjectName(QStringLiteral("transfer_fill_all_balance"));
    _fill->setFocusPolicy(Qt::StrongFocus);
    _fill->setCursor(Qt::PointingHandCursor);
    _fill->hide();
    // The balance is read at the moment of the click. The button takes the click itself, so the
    // card's own clicked signal, which opens the account choice, is not emitted.
    connect(_fill, &QAbstractButton::clicked, this, [this] { emit fillAll(balance()); });
    // Runs the normal update once without an account, so the accessible name and button geometry
    // are set from the start.
    setAsset(std::nullopt);
}

void TransferAssetCard::setAsset(const std::optional<Asset> &asset)
{
    _asset = asset;
    const QString side = _isOut ? S::from_asset() : S::target_asset();
    setAccessibleName(side + QStringLiteral("，") + (asset ? asset->name : QString()));
    const bool canFill = _isOut && asset.has_value();
    _fill->setVisible(canFill);
    _fill->setText(balanceText());
    _fill->setAccessibleName(S::a11y_fill_all_balance() + QStringLiteral("，") + balanceText());
    _fill->resize(_fill->sizeHint());
    // The new text may have another width, so the button must be placed again though the card did
    // not change size. The handler ignores its event, which is why null can be passed.
    resizeEvent(nullptr);
    update();
}

// Without an account the balance is 0, and balanceText() formats that zero.
double TransferAssetCard::balance() const
{
    return _asset ? _asset->getMoneyWithInstalment() : 0;
}

QString TransferAssetCard::balanceText() const
{
    const Asset *a = _asset ? &*_asset : nullptr;
    return formatMoney(balance(), -1, CurrencyHelper::getAssetSign(a));
}

QSize TransferAssetCard::sizeHint() const
{
    return { 320, 64 };
}

void TransferAssetCard::resizeEvent(QResizeEvent *)
{
    const QSize s = _fill->sizeHint();
    // Right-aligned and centred: in a 320 by 64 card, a button 80 wide and 28 high lands at x 226,
    // y 18.
    _fill->setGeometry(width() - kPad - s.width(), (height() - s.height()) / 2, s.width(), s.height());
}

void TransferAssetCard::paintEvent(QPaintEvent *)
{
    const AppTheme &t = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(hasFocus() ? QPen(t.color(ColorRole::Secondary), 1.2) : QPen(Qt::NoPen));
    p.setBrush(t.color(ColorRole::BottomSheet));
    p.drawRoundedRect(r, 12, 12);

    const QRectF icon(kPad, (height() - kIcon) / 2.0, kIcon, kIcon);
    const QColor hint = t.color(ColorRole::Hint);
    if (_asset) {
        // The account's initial on a tinted circle.
        p.setPen(Qt::NoPen);
        p.setBrush(subtleBgColorV2(t));
        p.drawEllipse(icon);
        p.setPen(primaryTextColorV2(t));
        p.drawText(icon, Qt::AlignCenter, _asset->name.left(1));
    } else {
        p.setPen(QPen(hint, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(icon.adjusted(1, 1, -1, -1));
    }
    // Right limit for the text: 8 pixels before the button when it shows, else the card's padding.
    const int right = _fill->isVisible() ? _fill->x() - 8 : width() - kPad;
    QFont bold = font();
    bold.setBold(true);
    // Starts with no width; its right edge is set below once the room for the balance is known.
    // The left edge is 14 + 28 + 10 = 52.
    QRectF nameBox(icon.right() + 10, 0, 0, height());
    if (!_fill->isVisible()) {
        const QString money = balanceText();
        const int w = QFontMetrics(bold).horizontalAdvance(money);
        p.setFont(bold);
        p.setPen(_asset ? primaryTextColorV2(t) : hint);
        p.drawText(QRectF(right - w, 0, w, height()), Qt::AlignRight | Qt::AlignVCenter, money);
        // With a painted balance 60 wide in a 320 card, right is 306 and the name ends at 238.
        nameBox.setRight(right - w - 8);
    } else {
        nameBox.setRight(right);
    }
    p.setFont(font());
    p.setPen(_asset ? primaryTextColorV2(t) : hint);
    const QString name = _asset ? _asset->name : (_isOut ? S::from_asset() : S::target_asset());
    // A name too long for the box is cut with an ellipsis, so it does not run into the balance.
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(font()).elidedText(name, Qt::ElideRight, int(nameBox.width())));
}
