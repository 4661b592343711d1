/*
 * Builds the amount dialog, lets the user fill in the fields the bill type has, and reports the
 * result through the callbacks in Options. The rules for the layout, the first texts and the final
 * check come from BillMoneyInputRules; the widgets here only carry text to and from them. The
 * dialog's Confirm button and Enter in a field both end in _onConfirm, which reports the currency
 * and the money and then closes the surrounding dialog. Nothing reaches the caller before that, so
 * dismissing the dialog drops what was typed.
 */
#include "ui/cycle/repeattask/submit/bill_money_input_dialog.h"

#include "core/async/fire_and_forget.h"
#include "core/config/server_host_config.h"
#include "core/config/user_api_configs.h"
#include "core/cycle/repeattask/bill_money_input_rules.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/textformatter/text_input_formatter.h"
#include "ui/currency/selected_currency_list_sheet.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/input_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "utils/money/dv_money_formatter.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace bill_money_input_detail {
constexpr int kRowHeight = 50;
constexpr int kLabelWidth = 86;

std::vector<InputFormatter> moneyRules()
{
    std::vector<InputFormatter> out;
    // The formatter is copied into its closure, because the loop's reference ends with the loop
    // while the closure lives on in the returned list.
    for (const auto &f : DVMoneyFormatter::getInputFormatterForMoney())
        out.push_back(
            [f](const TextEditValue &o, const TextEditValue &n) { return f->formatEditUpdate(o, n); });
    return out;
}

// A rounded row of the dialog; a tap anywhere focuses its field.
class InputRow : public DVTappable {
public:
    explicit InputRow(QWidget *parent)
        : DVTappable(parent)
    {
        setFixedHeight(kRowHeight);
        // The row stays out of the Tab order, so Tab goes to the field inside it. The currency row
        // has no field and sets its own policy later.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // Enter that a field let through has been handled by the field: it
    // must not tap the row (which would take the keyboard back).
    void keyPressEvent(QKeyEvent *e) override
    {
        // The focus policy tells the two kinds of row apart: an amount row swallows Enter here,
        // while the focusable currency row passes it on to DVTappable.
        if (focusPolicy() == Qt::NoFocus && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            e->accept();
            return;
        }
        DVTappable::keyPressEvent(e);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().color(ColorRole::InputFieldBgV2));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

QLabel *label(const QString &text, TextRole role, ColorRole color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(currentTheme().font(role));
    bindThemePalette(l, { { QPalette::WindowText, roleColor(color) } });
    return l;
}

// The 32 × 32 picture of a tip.
class TipIcon : public QWidget {
public:
    TipIcon(QString url, QWidget *parent)
        : QWidget(parent)
        , _url(std::move(url))
    {
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const qreal dpr = devicePixelRatioF();
        // The picture is requested in device pixels and drawn into the logical rectangle, which
        // keeps it sharp on dense screens: at a ratio of 1.5 the request is 48 × 48 for a 32 × 32
        // widget. A null image leaves the place blank.
        const QImage img = IconPixmapCache::instance().icon(_url, QSize(int(32 * dpr), int(32 * dpr)));
        if (!img.isNull())
            p.drawImage(rect(), img);
    }

private:
    QString _url;
};
} // namespace bill_money_input_detail

BillMoneyInputDialog::BillMoneyInputDialog(Options options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
    , _totalText(new TextEditingController(QString(), this))
    , _couponText(new TextEditingController(QString(), this))
    , _feeText(new TextEditingController(QString(), this))
{
    namespace d = bill_money_input_detail;
    setObjectName(QStringLiteral("bill_money_input_dialog"));
    // With no currency given the row shows the base currency, but _o.currency stays empty.
    // _onConfirm uses that difference to report the currency even if the user never changed it.
    _currency = _o.currency.value_or(UserApiConfigs::getBaseCurrency());
    const auto layout = BillMoneyInputRules::layoutFor(_o.billType);
    const auto pre = BillMoneyInputRules::prefill(_o.billType, _o.money.first, _o.money.second);
    // The texts are set before the fee and coupon handlers are connected below, so filling one
    // field can't clear the other.
    _totalText->setText(pre.total);
    _couponText->setText(pre.coupon);
    _feeText->setText(pre.fee);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 8);
    column->setSpacing(10);
    auto *titleRow = new QHBoxLayout();
    titleRow->addStretch(1);
    titleRow->addWidget(
        d::label(S::money_input_dialog_title(), TextRole::TitleMedium, ColorRole::PrimaryTextV2, this));
    if (layout.help()) {
        auto *help = new DVTappable(this);
        help->setSemantics(QStringLiteral("money_input_help"), S::common_tips());
        auto *mark = d::label(QStringLiteral("ⓘ"), TextRole::BodyLarge, ColorRole::Hint, help);
        // The mark lets the mouse through, so the tap lands on the tappable around it and not on
        // the label.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        (new QHBoxLayout(help))->addWidget(mark);
        help->setContentsMargins(0, 0, 0, 0);
        help->layout()->setContentsMargins(4, 0, 4, 0);
        help->setCursor(Qt::PointingHandCursor);
        help->setOnTap([this] { fireAndForget(showTipsSheet(), "BillMoneyInputDialog.tips"); });
        titleRow->addWidget(help);
    }
    // Together with the stretch at the start of the row, this keeps the title and its mark in the
    // middle.
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    if (layout.subtitle()) {
        auto *sub = d::label(S::money_input_dialog_sub_title(), TextRole::BodySmall, ColorRole::Hint, this);
        sub->setAlignment(Qt::AlignCenter);
        sub->setWordWrap(true);
        column->addWidget(sub);
    }
    _total = buildInputWidget(_totalText, S::total_amount(), QStringLiteral("money_input_total"), this);
    // buildInputWidget returns the input, whose parent is the row made for it; it is the row that
    // goes into the column.
    column->addWidget(_total->parentWidget());
    // For a type without a coupon or a fee the matching input pointer stays null. Its text
    // controller exists all the same, so _onConfirm can read all three texts without a check.
    if (layout.coupon) {
        _coupon = buildInputWidget(_couponText, S::coupon(), QStringLiteral("money_input_coupon"), this);
        column->addWidget(_coupon->parentWidget());
    }
    if (layout.fee) {
        _fee = buildInputWidget(_feeText, S::fee(), QStringLiteral("money_input_fee"), this);
        column->addWidget(_fee->parentWidget());
    }
    // Only one of fee and coupon holds an amount.
    if (layout.fee && layout.coupon) {
        // An amount above 0 empties the other field: with a coupon of 3 in place, typing a fee of
        // 5 clears the coupon, while typing 0 leaves it. Clearing also fires the other field's
        // handler, which does nothing as long as an empty text doesn't parse to an amount above 0.
        connect(_feeText, &TextEditingController::changed, this, [this](const QString &t) {
            if (DVMoneyFormatter::string2Double(t.trimmed()) > 0)
                _couponText->clear();
        });
        connect(_couponText, &TextEditingController::changed, this, [this](const QString &t) {
            if (DVMoneyFormatter::string2Double(t.trimmed()) > 0)
                _feeText->clear();
        });
    }
    // Both conditions must hold, or _currencyRow and _currencyValue stay null; code that uses them
    // has to allow for that.
    if (_o.showCurrency && UserApiConfigs::isMultiCurrencyOpen()) {
        auto *row = new d::InputRow(this);
        row->setSemantics(QStringLiteral("money_input_currency"), S::asset_currency());
        // Puts the row in the Tab order and, through InputRow's check of the policy, lets Enter
        // open the picker.
        row->setFocusPolicy(Qt::StrongFocus);
        row->setCursor(Qt::PointingHandCursor);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(14, 0, 14, 0);
        auto *name = d::label(S::asset_currency(), TextRole::BodyMedium, ColorRole::PrimaryTextV2, row);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(name);
        h->addStretch(1);
        _currencyValue = d::label(_currency, TextRole::BodyMedium, ColorRole::Secondary, row);
        _currencyValue->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(_currencyValue);
        row->setOnTap([this] { fireAndForget(_showCurrencyPicker(), "BillMoneyInputDialog.currency"); });
        _currencyRow = row;
        column->addWidget(row);
    }
}

// Makes one amount row and returns the input inside it. The text controller belongs to the dialog,
// so the text can be read without going through the widget. The id names the input, and with
// "_edit" added its line edit.
DVInputV2 *BillMoneyInputDialog::buildInputWidget(
    TextEditingController *text, const QString &label, const QString &id, QWidget *parent)
{
    namespace d = bill_money_input_detail;
    auto *row = new d::InputRow(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(14, 0, 6, 0);
    h->setSpacing(0);
    auto *name = d::label(label, TextRole::BodyMedium, ColorRole::PrimaryTextV2, row);
    name->setFixedWidth(d::kLabelWidth);
    // Taps on the name go through to the row, whose tap handler puts the focus in the field.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addWidget(name);
    DVInputV2Options o;
    o.controller = text;
    o.placeholder = DVMoneyFormatter::format(0, false, false);
    o.keyboardType = KeyboardType::number;
    o.inputFormatters = d::moneyRules();
    o.bgColor = QColor(Qt::transparent);
    // The total is the one field that asks for the focus when the dialog opens.
    o.autofocus = text == _totalText;
    QPointer self = this;
    // Enter confirms from any field, as the dialog's Confirm does; Tab walks
    // the fields in the order of their "next" actions.
    o.onSubmitted = [self](const QString &) {
        if (self)
            self->_onConfirm();
    };
    auto *input = new DVInputV2(o, row);
    input->setObjectName(id);
    input->lineEdit()->setObjectName(id + QStringLiteral("_edit"));
    input->lineEdit()->setAccessibleName(label);
    h->addWidget(input, 1);
    row->setOnTap([input] { input->lineEdit()->setFocus(Qt::MouseFocusReason); });
    return input;
}

void BillMoneyInputDialog::keyPressEvent(QKeyEvent *e)
{
    // Qt passes a key event that nobody accepted to the parent widget. Accepting it ends its way
    // here, before it can reach the dialog around this widget.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void BillMoneyInputDialog::_onConfirm()
{
    // A text without a field of its own is passed too; what counts for the bill type is decided by
    // the rules.
    const auto outcome = BillMoneyInputRules::confirm(
        _o.billType, _totalText->text(), _couponText->text(), _feeText->text());
    // Without an amount nothing is reported, not even the currency, and the dialog stays open.
    if (outcome.kind == BillMoneyInputRules::Outcome::Kind::NoMoney) {
        toast(outcome.message());
        return;
    }
    // The currency goes first, even when the amounts are refused next.
    if (_o.showCurrency && (!_o.currency || *_o.currency != _currency) && _o.onCurrencyConfirmed)
        _o.onCurrencyConfirmed(_currency);
    // The currency may have been reported by now. _o.currency keeps its first value, so a second
    // Confirm after a refusal reports the currency again, and the caller's callback has to bear
    // being called more than once.
    if (!outcome.ok()) {
        toast(outcome.message());
        // The keyboard goes to the field to correct: the fee when it is over the total, otherwise
        // the coupon. That field can be null when the type has no such row.
        DVInputV2 *field = outcome.kind == BillMoneyInputRules::Outcome::Kind::FeeOverTotal ? _fee : _coupon;
        if (field)
            field->lineEdit()->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (_o.onMoneyConfirmed)
        _o.onMoneyConfirmed({ outcome.total, outcome.extra });
    // The widget sits somewhere inside the DVDialogV2 that show() made, so the parents are climbed
    // until it is found. The route is closed directly only when there is no such dialog above.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *dialog = dynamic_cast<DVDialogV2 *>(w)) {
            dialog->close();
            return;
        }
    }
    closeRouteOf(this);
}

QCoro::Task<> BillMoneyInputDialog::_showCurrencyPicker()
{
    QPointer self = this;
    auto pick = SelectedCurrencyListSheet::pick(this, S::repeat_task_select_currency());
    const std::optional<Currency> picked = co_await std::move(pick);
    if (!self || !picked)
        co_return;
    // Kept in the dialog only; the caller hears of it from _onConfirm. Dismissing the dialog after
    // picking a currency therefore changes nothing outside.
    _currency = picked->symbol;
    if (_currencyValue)
        _currencyValue->setText(_currency);
}

QCoro::Task<> BillMoneyInputDialog::showTipsSheet()
{
    namespace d = bill_money_input_detail;
    // Types 2 and 3 get the transfer wording of the coupon tip, the others the spending wording.
    // The fee tip is the same for all.
    const bool transfer = _o.billType == 2 || _o.billType == 3;
    std::function<QWidget *()> build = [transfer]() -> QWidget * {
        // The OK button is made before the sheet it has to close, so both share this holder, which
        // is filled in once the frame exists. The QPointer inside turns null if the frame is
        // destroyed first.
        auto held = std::make_shared<QPointer<QWidget>>();
        auto *body = new QWidget();
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(16, 8, 16, 16);
        column->setSpacing(12);
        const struct {
            QString title;
            QString content;
            QString icon;
        } tips[] = {
            { S::fee(), S::fee_for_transfer_hint() + QLatin1Char('\n') + S::fee_for_transfer_eg(),
                ServerHostConfig::getResUrl(QStringLiteral("ic_fee.svg")) },
            { S::coupon(),
                transfer ? S::coupon_hint_transfer() + QLatin1Char('\n') + S::coupon_eg_2()
                         : S::coupon_hint_spend() + QLatin1Char('\n') + S::coupon_eg_1(),
                ServerHostConfig::getResUrl(QStringLiteral("ic_coupon.svg")) },
        };
        for (const auto &tip : tips) {
            auto *tile = new QWidget(body);
            auto *h = new QHBoxLayout(tile);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(12);
            h->addWidget(new d::TipIcon(tip.icon, tile), 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout();
            texts->setSpacing(4);
            auto *title = d::label(tip.title, TextRole::BodyLarge, ColorRole::PrimaryTextV2, tile);
            // The font is copied, made heavier and set again, so the size and family of the
            // theme's text role stay.
            QFont f = title->font();
            f.setWeight(QFont::DemiBold);
            title->setFont(f);
            texts->addWidget(title);
            auto *content = d::label(tip.content, TextRole::BodySmall, ColorRole::Hint, tile);
            content->setWordWrap(true);
            texts->addWidget(content);
            h->addLayout(texts, 1);
            column->addWidget(tile);
        }
        auto *ok = DVBtnV2::primary(S::common_i_see(), [held] {
            if (*held)
                closeRouteOf(*held);
        });
        ok->setObjectName(QStringLiteral("money_input_tips_ok"));
        column->addWidget(ok);
        DVBottomSheetV2::Options sheet;
        sheet.title = S::common_tips();
        sheet.child = body;
        auto *frame = new DVBottomSheetV2(sheet);
        *held = frame;
        return frame;
    };
    SheetV2Options o;
    o.routeName = QStringLiteral("money_input_tips");
    auto shown = showSheetV2(this, std::move(build), std::move(o));
    co_await std::move(shown);
}

void BillMoneyInputDialog::show(QWidget *context, Options options)
{
    auto *content = new BillMoneyInputDialog(std::move(options));
    // The confirm callback is stored in the dialog's options, apart from the content widget's
    // lifetime, so it holds a guarded pointer and does nothing once the content is gone.
    QPointer<BillMoneyInputDialog> held = content;
    DVDialogV2Options o;
    o.content = content;
    o.hideTitle = true;
    o.withCancel = true;
    o.confirmText = S::common_confirm();
    o.dismissible = true;
    // Confirm must not close the dialog by itself: _onConfirm closes it after the amounts passed,
    // and a refused amount has to leave it open for correction.
    o.keepDialogIfConfirm = true;
    o.onConfirm = [held] {
        if (held)
            held->_onConfirm();
    };
    auto *dialog = new DVDialogV2(o);
    dialog->setObjectName(QStringLiteral("bill_money_input"));
    // The context and the dialog are passed as parameters, not captured. A coroutine copies its
    // parameters into its own frame, whereas the captures of this temporary lambda would be gone
    // after the first suspension.
    fireAndForget(
        [](QWidget *ctx, DVDialogV2 *d) -> QCoro::Task<> {
            auto shown = DVDialogV2::show(ctx, d, QStringLiteral("bill_money_input"));
            co_await std::move(shown);
        }(context, dialog),
        "BillMoneyInputDialog.show");
}
