/*
 * Builds the transfer sub-page: an out card and an in card with a swap button between them, and
 * the repayment row below. The accounts and the repayment mark live in TransferState, not in the
 * widgets. User actions go to that state, and its changed signal brings them back through refresh,
 * which copies the state into the cards and the row. Filling the whole balance is the exception:
 * it goes straight to the callback the owner gave. The constructor shows the state as it is;
 * start() then begins loading the accounts.
 */
#include "ui/billentry/transfer/transfer_page.h"

#include "core/async/fire_and_forget.h"
#include "core/bill/submit_bill_presenter.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/billentry/transfer/transfer_asset_card.h"
#include "ui/chooser/choose_asset_sheet_v2.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/styles/colors_v2.h"

#include <QBoxLayout>
#include <QEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPolygonF>

namespace {

// The repayment row: the mark, its text and a help mark; a tap toggles the mark.
class HuanKuanRow : public QAbstractButton {
public:
    // Called in place of the click when the release falls on the help mark. While it is unset, a
    // release there toggles the row like any other.
    std::function<void()> onHelp;
    explicit HuanKuanRow(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("transfer_mark_as_huankuan"));
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setText(S::transfer_mark_as_huankuan());
        setAccessibleName(S::transfer_mark_as_huankuan());
    }
    // The parts need 50 pixels beside the text: 24 for the mark and its gap, 6 before the help
    // mark and 20 for it. The other 10 stay free at the left.
    QSize sizeHint() const override { return { QFontMetrics(font()).horizontalAdvance(text()) + 60, 32 }; }

protected:
    QRect helpRect() const { return { width() - 20, (height() - 16) / 2, 16, 16 }; }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The target is 4 pixels larger on each side than the drawn mark. In a row 160 wide and 32
        // high the mark starts at x 140, y 8, and releases from x 136 to 159 and y 4 to 27 count
        // as help.
        if (helpRect().adjusted(-4, -4, 4, 4).contains(e->position().toPoint()) && onHelp) {
            // The base handler is skipped so that help does not toggle the mark, but it would also
            // have ended the pressed state, so that is done here.
            setDown(false);
            onHelp();
            return;
        }
        QAbstractButton::mouseReleaseEvent(e);
    }
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &t = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int textW = QFontMetrics(font()).horizontalAdvance(text());
        const QRect help = helpRect();
        // Laid out from the right edge: the help mark is fixed there, the text ends 6 pixels
        // before it and the mark stands left of the text.
        const QRect label(help.left() - 6 - textW, 0, textW, height());
        const QRectF mark(label.left() - 24, (height() - 20) / 2.0, 20, 20);
        const QColor accent = t.color(ColorRole::Secondary);
        if (isChecked()) {
            const QRectF c = mark.adjusted(2, 2, -2, -2);
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawEllipse(c);
            p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The tick's corners are fractions of the circle. In its 16 by 16 box they lie at
            // about (4.5, 8), (7.2, 10.9) and (11.8, 5.1).
            const QPointF a(c.left() + c.width() * 0.28, c.center().y());
            const QPointF b(c.left() + c.width() * 0.45, c.top() + c.height() * 0.68);
            const QPointF d(c.left() + c.width() * 0.74, c.top() + c.height() * 0.32);
            p.drawPolyline(QPolygonF { a, b, d });
        } else {
            QColor hint = t.color(ColorRole::Hint);
            hint.setAlphaF(0.5);
            p.setPen(QPen(hint, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(mark.adjusted(2, 2, -2, -2));
        }
        p.setPen(primaryTextColorV2(t));
        p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());
        p.setPen(QPen(t.color(ColorRole::Hint), 1.2));
        p.drawEllipse(QRectF(help).adjusted(1, 1, -1, -1));
        QFont f = font();
        f.setPixelSize(11);
        p.setFont(f);
        p.drawText(help, Qt::AlignCenter, QStringLiteral("?"));
        if (hasFocus()) {
            p.setPen(QPen(accent, 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }
};

// The round swap button: two opposite arrows, vertical in the column, horizontal in the row.
class SwapButton : public QAbstractButton {
public:
    // A plain field set by relayout(), which must also call update() for the arrows to turn.
    bool horizontal = false;
    explicit SwapButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return { 40, 40 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &t = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(hasFocus() ? t.color(ColorRole::Secondary) : dividerColorV2(t), 1));
        p.setBrush(t.color(ColorRole::Card));
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        // With the origin at the centre, the arrows can be given around zero and the turn below
        // keeps them in the middle of the circle.
        p.translate(width() / 2.0, height() / 2.0);
        if (horizontal)
            p.rotate(90);
        p.setPen(QPen(primaryTextColorV2(t), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Down arrow on the left, up arrow on the right (24 by 24 box).
        p.drawLine(QPointF(-4, -8), QPointF(-4, 8));
        p.drawPolyline(QPolygonF { { -8, 4 }, { -4, 8 }, { 0, 4 } });
        p.drawLine(QPointF(4, 8), QPointF(4, -8));
        p.drawPolyline(QPolygonF { { 0, -4 }, { 4, -8 }, { 8, -4 } });
    }
};

} // namespace

TransferPage::TransferPage(SubmitBillPresenter *presenter, std::optional<qint64> initAssetId,
    std::optional<qint64> transferInAssetId, std::optional<Bill> editBill,
    std::function<void(bool)> onHuanKuanChanged, std::function<void(double)> onFillTransferOutAll,
    QWidget *parent)
    : QWidget(parent)
    , _presenter(presenter)
    , _onFill(std::move(onFillTransferOutAll))
    , _editing(editBill.has_value())
    , _outCard(new TransferAssetCard(true, this))
    , _inCard(new TransferAssetCard(false, this))
    , _swap(new SwapButton(this))
{
    // The callbacks and row handlers capture the page itself, so they are only valid while it
    // exists.
    TransferState::Callbacks cb;
    cb.onHuanKuanChanged = std::move(onHuanKuanChanged);
    cb.toast = [](const QString &text) { toast(text); };
    cb.showHuanKuanTips = [this] { showHuanKuanTips(); };
    // editBill is moved from here on; _editing was already read from it in the initialiser list.
    _state = new TransferState(
        presenter, initAssetId, transferInAssetId, std::move(editBill), std::move(cb), this);

    auto *row = new HuanKuanRow(this);
    row->onHelp = [this] {
        DVDialogV2TextOptions o;
        o.confirmText = S::common_i_see();
        // The answer does not matter, so the empty then() drops the dialog's result and leaves a
        // task without a value.
        fireAndForget(
            DVDialogV2::show(this, DVDialogV2::text(S::transfer_mark_as_huankuan_hint(), S::common_tips(), o))
                .then([](const QVariant &) {}),
            "repayment help");
    };
    _huanKuan = row;

    _swap->setObjectName(QStringLiteral("transfer_switch_asset"));
    _swap->setFixedSize(40, 40);
    _swap->setAccessibleName(S::from_asset() + QStringLiteral(" ⇄ ") + S::target_asset());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);
    // A QBoxLayout of its own, because relayout() changes its direction while the outer column
    // stays vertical.
    _cards = new QBoxLayout(QBoxLayout::TopToBottom);
    _cards->setSpacing(8);
    _cards->addWidget(_outCard);
    _cards->addWidget(_swap, 0, Qt::AlignCenter);
    _cards->addWidget(_inCard);
    outer->addLayout(_cards);
    outer->addWidget(_huanKuan, 0, Qt::AlignRight);
    outer->addStretch(1);

    connect(_outCard, &QAbstractButton::clicked, this, [this] { showChooseAssetSheet(true); });
    connect(_inCard, &QAbstractButton::clicked, this, [this] { showChooseAssetSheet(false); });
    connect(_outCard, &TransferAssetCard::fillAll, this, [this](double balance) {
        if (_onFill)
            _onFill(balance);
    });
    connect(_swap, &QAbstractButton::clicked, this, [this] { _state->switchAsset(); });
    // A checkable button flips its own mark before clicked arrives; refresh() later sets it again
    // from the state, which has the last word.
    connect(_huanKuan, &QAbstractButton::clicked, this, [this] { _state->toggleIsHuanKuan(); });
    connect(_state, &TransferState::changed, this, &TransferPage::refresh);
    relayout();
    refresh();
}

QAbstractButton *TransferPage::fillAllButton() const
{
    return _outCard->fillButton();
}

// Starts the load without waiting for it. Whatever it brings reaches the cards through the state's
// changed signal.
void TransferPage::start()
{
    fireAndForget(_state->loadInitial(), "transfer accounts");
}

// The cards receive copies, so they do not hold on to the state's pointers. Setting the mark by
// setChecked does not emit clicked, so this cannot loop back into toggleIsHuanKuan().
void TransferPage::refresh()
{
    const Asset *out = _state->outAsset();
    const Asset *in = _state->inAsset();
    _outCard->setAsset(out ? std::optional<Asset>(*out) : std::nullopt);
    _inCard->setAsset(in ? std::optional<Asset>(*in) : std::nullopt);
    // The mark applies only while inIsCredit() holds for the state; otherwise the row is hidden,
    // but its checked value is still kept in step.
    _huanKuan->setVisible(_state->inIsCredit());
    _huanKuan->setChecked(_state->isHuanKuan());
}

// Puts the cards side by side only when the size does not count as mobile and the window is
// landscape; in all other cases they are stacked.
void TransferPage::relayout()
{
    // Orientation is judged on the whole window, since the page may be just a part of it; the
    // page's own width goes into the mobile test only.
    const QWidget *win = window();
    const QSizeF windowSize = win ? QSizeF(win->size()) : QSizeF(size());
    const bool row = !Responsive::isMobile(windowSize, width()) && Responsive::isLandscape(windowSize);
    _row = row;
    _cards->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Side by side, equal stretch makes the cards share the width evenly around the fixed swap
    // button. Stacked, they keep their hinted heights.
    _cards->setStretchFactor(_outCard, row ? 1 : 0);
    _cards->setStretchFactor(_inCard, row ? 1 : 0);
    static_cast<SwapButton *>(_swap)->horizontal = row;
    _swap->update();
}

void TransferPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void TransferPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        relayout();
}

// When _choose is set it takes the place of the sheet and is given only the side; nothing further
// happens here.
void TransferPage::showChooseAssetSheet(bool isOut)
{
    if (_choose) {
        _choose(isOut);
        return;
    }
    // The sheet's callback may run after the page is gone. The guarded pointer turns null then,
    // and the choice is dropped.
    QPointer self = this;
    // onSelect is made before the sheet widget exists, so both share this slot, which the builder
    // fills once the widget is created. It turns null if the sheet is deleted.
    auto sheet = std::make_shared<QPointer<QWidget>>();
    std::function<QWidget *()> builder = [self, sheet, isOut]() -> QWidget * {
        ChooseAssetSheetOptions o;
        o.title = isOut ? S::transfer_choose_out_asset() : S::transfer_choose_in_asset();
        o.onSelect = [self, sheet, isOut](const std::optional<Asset> &asset) {
            // The sheet is closed first, whatever was chosen. An empty choice therefore closes it
            // and leaves the account as it was.
            if (*sheet)
                if (Navigator *nav = Navigator::of(*sheet))
                    nav->pop();
            if (self && asset)
                self->_state->setAsset(asset, isOut);
        };
        auto *w = new ChooseAssetSheetV2(o);
        *sheet = w;
        return w;
    };
    SheetV2Options options;
    options.routeName = QStringLiteral("ChooseAssetSheetV2");
    fireAndForget(showSheetV2(this, std::move(builder), std::move(options)).then([](const QVariant &) {}),
        "transfer account sheet");
}

// Called by the state through its callback, not by a tap on the help mark, which opens a dialog
// with a different text.
void TransferPage::showHuanKuanTips()
{
    DVDialogV2TextOptions o;
    o.confirmText = S::common_i_see();
    fireAndForget(DVDialogV2::show(this, DVDialogV2::text(S::transfer_huankuan_tips(), S::common_tips(), o))
                      .then([](const QVariant &) {}),
        "repayment tips");
}
