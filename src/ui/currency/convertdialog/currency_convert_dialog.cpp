/*
 * Lets the user convert an amount between currencies through linked fields for source, fee, price
 * and target. An edit goes to `_logic`, which works out the values, and syncFields() then writes
 * its texts, formula and currency codes back to the widgets. Exchange rates and stored currency
 * rows are loaded by coroutines that check a QPointer after a wait, since the dialog may have been
 * closed meanwhile. show() puts the dialog into an overlay and returns the values handed to the
 * confirm callback, or none when the dialog ended without confirming.
 */
#include "ui/currency/convertdialog/currency_convert_dialog.h"

#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/records/local_records.h"
#include "core/session/session_context.h"
#include "currency/currency_convertor.h"
#include "generated/l10n/s.h"
#include "ui/base/textformatter/text_input_formatter.h"
#include "ui/currency/currency_choose_widget.h"
#include "ui/currency/currency_icon_button.h"
#include "ui/currency/selected_currency_list_sheet.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/input_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/v2/styles/kit_styles.h"
#include "utils/money/dv_money_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {
std::vector<InputFormatter> moneyFormatters(int decimals, int length)
{
    std::vector<InputFormatter> out;
    // Wraps each formatter object in the plain callable that the input expects. `f` is captured by
    // value because the loop variable ends with each pass, while the callables live on with the
    // field.
    for (const auto &f : DVMoneyFormatter::getInputFormatterForMoney(decimals, length))
        out.push_back(
            [f](const TextEditValue &o, const TextEditValue &n) { return f->formatEditUpdate(o, n); });
    return out;
}

// Only the font of `style` is used. The text colour comes from `color` through the palette
// binding, which is why callers leave the style's own colour empty.
QLabel *label(const QString &text, TextStyle style, ThemeColor color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(style.font());
    bindThemePalette(l, { { QPalette::WindowText, std::move(color) } });
    return l;
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain QWidget does not fill itself with its palette's Window colour unless this is set,
    // and the line would be invisible.
    line->setAutoFillBackground(true);
    bindThemePalette(line, { { QPalette::Window, roleColor(ColorRole::SoftDividerV2) } });
    return line;
}

DVInputV2 *amountField(TextEditingController *text, const QString &id, int decimals, int length, bool enabled,
    std::function<void(const QString &)> onChanged, QWidget *parent)
{
    DVInputV2Options o;
    o.controller = text;
    o.placeholder = DVMoneyFormatter::getEmptyMoneyHint();
    o.keyboardType = KeyboardType::number;
    o.inputFormatters = moneyFormatters(decimals, length);
    o.textAlign = Qt::AlignRight;
    o.onChanged = std::move(onChanged);
    auto *field = new DVInputV2(o, parent);
    field->setObjectName(id);
    // The inner line edit gets a name of its own, so "currency_convert_source" and
    // "currency_convert_source_field" can be found separately.
    field->lineEdit()->setObjectName(id + QStringLiteral("_field"));
    field->lineEdit()->setAccessibleName(id);
    field->setEnabled(enabled);
    return field;
}
} // namespace

// The text controllers take their first texts from `_logic`, so `_logic` must stay declared before
// them in the class: members are initialised in order of declaration, not in the order of this
// list.
CurrencyConvertDialog::CurrencyConvertDialog(int billType, std::optional<AccountRef> account,
    CurrencyValues values, ConfirmCallback onConfirm, QWidget *parent)
    : QWidget(parent)
    , _logic(billType, std::move(account), std::move(values))
    , _onConfirm(std::move(onConfirm))
    , _sourceText(new TextEditingController(_logic.sourceText(), this))
    , _feeText(new TextEditingController(_logic.feeText(), this))
    , _priceText(new TextEditingController(_logic.priceText(), this))
    , _targetText(new TextEditingController(_logic.targetText(), this))
{
    setObjectName(QStringLiteral("currency_convert_dialog"));
    setAccessibleName(S::currency_convert_title());
    const TextStyle body { 15, 400, {} };
    const TextStyle small { 12, 400, {} };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 0);
    column->setSpacing(8);

    auto *title = label(
        S::currency_convert_title(), TextStyle { 17, 700, {} }, roleColor(ColorRole::PrimaryTextV2), this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *tips = label(S::currency_convert_tips(), small, roleColor(ColorRole::TertiaryTextV2), this);
    tips->setAlignment(Qt::AlignCenter);
    tips->setWordWrap(true);
    column->addWidget(tips);

    // Builds one line of the form. The shared minimum width of 96 lines the fields up as long as
    // no left part is wider, and the stretch gives the field the remaining space. `right` may be
    // null.
    auto row = [&](QWidget *left, QWidget *field, QWidget *right) {
        auto *r = new QHBoxLayout();
        r->setSpacing(8);
        left->setMinimumWidth(96);
        r->addWidget(left);
        r->addWidget(field, 1);
        if (right)
            r->addWidget(right);
        column->addLayout(r);
    };

    // The only one of the currency chips with a tap action; those for fee and target get an empty
    // callback and are fixed.
    _sourceChip = new CurrencyChooseWidget(
        _logic.sourceSymbol(),
        [this] { fireAndForget(chooseSource(), "CurrencyConvertDialog.chooseSource"); },
        _logic.sourceCurrencyChangeable(), this, QStringLiteral("currency_convert_source_chip"));
    row(label(_logic.sourceLabel(), body, roleColor(ColorRole::PrimaryTextV2), this),
        amountField(
            _sourceText, QStringLiteral("currency_convert_source"), 2, 13, _logic.values().srcEditable,
            [this](const QString &t) {
                // The logic has to take the edit before syncFields() runs, or the old text would
                // be written back over what was typed.
                _logic.editSource(t);
                syncFields();
            },
            this),
        _sourceChip);
    column->addWidget(divider(this));

    // Without a fee row `_feeChip` is not created, so later uses must check it. The fee's text
    // controller exists in either case.
    if (_logic.hasFeeRow()) {
        _feeChip = new CurrencyChooseWidget(
            _logic.sourceSymbol(), {}, false, this, QStringLiteral("currency_convert_fee_chip"));
        row(label(_logic.feeLabel(), body, roleColor(ColorRole::PrimaryTextV2), this),
            amountField(
                _feeText, QStringLiteral("currency_convert_fee"), 2, 13, _logic.values().feeEditable,
                [this](const QString &t) {
                    _logic.editFee(t);
                    syncFields();
                },
                this),
            _feeChip);
        column->addWidget(divider(this));
    }

    _refresh = new CurrencyIconButton(
        CurrencyGlyph::Refresh, QStringLiteral("currency_convert_refresh"), S::common_refresh(),
        [this] { fireAndForget(autoConvert(), "CurrencyConvertDialog.autoConvert"); }, this);
    // The price is given 8 decimals and a length of 20 where the amounts have 2 and 13: a rate
    // such as 0.00694444 would shrink to 0.00 with two decimals.
    row(label(S::currency_price(), body, roleColor(ColorRole::PrimaryTextV2), this),
        amountField(
            _priceText, QStringLiteral("currency_convert_price"), 8, 20, true,
            [this](const QString &t) {
                _logic.editPrice(t);
                syncFields();
            },
            this),
        _refresh);
    column->addWidget(divider(this));

    // Title and hint share one container because a form line takes a single widget on its left.
    auto *targetTitle = new QWidget(this);
    auto *targetTitleColumn = new QVBoxLayout(targetTitle);
    targetTitleColumn->setContentsMargins(0, 0, 0, 0);
    targetTitleColumn->setSpacing(0);
    targetTitleColumn->addWidget(
        label(_logic.targetTitle(), body, roleColor(ColorRole::PrimaryTextV2), targetTitle));
    if (!_logic.targetHint().isEmpty()) {
        auto *hint = label(_logic.targetHint(), small, roleColor(ColorRole::TertiaryTextV2), targetTitle);
        hint->setWordWrap(true);
        // Limits the wrapped hint to two lines: with a line spacing of 15 it may be 30 pixels
        // high.
        hint->setMaximumHeight(2 * hint->fontMetrics().lineSpacing());
        targetTitleColumn->addWidget(hint);
    }
    _targetChip = new CurrencyChooseWidget(
        _logic.targetSymbol(), {}, false, this, QStringLiteral("currency_convert_target_chip"));
    row(targetTitle,
        amountField(
            _targetText, QStringLiteral("currency_convert_target"), 2, 13, true,
            [this](const QString &t) {
                _logic.editTarget(t);
                syncFields();
            },
            this),
        _targetChip);
    // Starts empty and gets its text from syncFields().
    _formula = label(QString(), small, roleColor(ColorRole::TertiaryTextV2), this);
    _formula->setObjectName(QStringLiteral("currency_convert_formula"));
    _formula->setAlignment(Qt::AlignRight);
    column->addWidget(_formula);

    // The button bar: Cancel and Confirm (bold) split by a hairline.
    auto *bar = new QWidget(this);
    bar->setFixedHeight(52);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->setSpacing(0);
    auto *cancelButton = new DialogV2TextButton(
        S::common_cancel(), TextStyle { 16, 400, {} }, [this] { cancel(); }, bar,
        roleColor(ColorRole::SecondaryTextV2));
    cancelButton->setObjectName(QStringLiteral("currency_convert_cancel"));
    cancelButton->setAccessibleName(S::common_cancel());
    auto *confirmButton = new DialogV2TextButton(
        S::common_confirm(), TextStyle { 16, 700, {} }, [this] { confirm(); }, bar,
        roleColor(ColorRole::AccentV2));
    confirmButton->setObjectName(QStringLiteral("currency_convert_confirm"));
    confirmButton->setAccessibleName(S::common_confirm());
    barRow->addWidget(cancelButton, 1);
    barRow->addWidget(divider(bar));
    // divider() makes a horizontal line one pixel high, so it is fixed to 1 by 52 here to stand
    // between the buttons. Index 1 is the divider only while it is added second.
    barRow->itemAt(1)->widget()->setFixedSize(1, 52);
    barRow->addWidget(confirmButton, 1);
    column->addSpacing(4);
    column->addWidget(divider(this));
    column->setSpacing(8);
    column->addWidget(bar);
}

QCoro::Task<std::optional<CurrencyValues>> CurrencyConvertDialog::show(
    QWidget *context, int billType, std::optional<AccountRef> account, CurrencyValues values)
{
    // Shared by the callback and this coroutine, so it outlives the dialog. It stays empty unless
    // confirm() runs the callback.
    auto result = std::make_shared<std::optional<CurrencyValues>>();
    auto *dialog = new CurrencyConvertDialog(
        billType, std::move(account), std::move(values), [result](const CurrencyValues &v) { *result = v; });
    OverlayOptions o;
    o.routeName = QStringLiteral("currency_convert_dialog");
    o.dismissible = false;
    // The rounded card is drawn by the dialog's own paintEvent().
    o.contentPaintsPanel = true;
    co_await showOverlay(context, OverlayKind::Dialog, dialog, o);
    co_return *result;
}

void CurrencyConvertDialog::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A widget can receive more than one show event. Without the flag, a later one would load
    // again and could overwrite what the user has typed.
    if (_started)
        return;
    _started = true;
    // After the first frame: a first price only needs the rows for the base
    // amount; without one the rate is looked up.
    QTimer::singleShot(0, this, [this] {
        // The timer has the dialog as its context, so this does not run if the dialog is deleted
        // first.
        if (_logic.needsAutoConvert())
            fireAndForget(autoConvert(), "CurrencyConvertDialog.autoConvert");
        else
            fireAndForget(readStoredRows(), "CurrencyConvertDialog.readStoredRows");
    });
}

// Keeps the flag and the spinning refresh button in step. A loader that switches this on must
// switch it off after its last wait; it may leave that out only when the dialog is gone.
void CurrencyConvertDialog::setLoading(bool on)
{
    _loading = on;
    _refresh->setSpinning(on);
}

QCoro::Task<> CurrencyConvertDialog::readStoredRows()
{
    QPointer<CurrencyConvertDialog> self = this;
    setLoading(true);
    // A read that fails (logged) counts as a currency without a stored row.
    const Result<std::optional<Currency>> source = co_await LocalRecords::currency(_logic.sourceSymbol());
    // Needed after each wait: the next read already uses `_logic`, which is gone with the dialog.
    if (!self)
        co_return;
    // Values without a base symbol of their own fall back to the session's current base currency.
    const Result<std::optional<Currency>> base = co_await LocalRecords::currency(
        _logic.values().baseSymbol.value_or(SessionContext::instance().baseCurrency()));
    if (!self)
        co_return;
    setLoading(false);
    // Unlike autoConvert(), this does not call syncFields(), so the texts already on screen stay
    // as they are.
    _logic.setRows(source ? source.value() : std::nullopt, base ? base.value() : std::nullopt);
}

QCoro::Task<> CurrencyConvertDialog::autoConvert()
{
    QPointer<CurrencyConvertDialog> self = this;
    setLoading(true);
    const std::optional<QString> base = _logic.values().baseSymbol;
    // Loads three rows in one wait: source, target and, as the third, the base currency, with the
    // same fallback as in readStoredRows().
    const CurrencyRows rows = co_await CurrencyConvertor::loadCurrency(_logic.values().srcSymbol,
        _logic.values().targetSymbol, base.value_or(SessionContext::instance().baseCurrency()));
    if (!self)
        co_return;
    setLoading(false);
    // A returned message means the conversion was refused. It is shown to the user, and the fields
    // are not rewritten.
    if (const auto refused = _logic.applyConversion(rows.source, rows.target, rows.third)) {
        toast(*refused);
        co_return;
    }
    syncFields();
}

// Rewrites all fields rather than the edited one alone, because a change to one amount or the
// price can alter the others. The fee is in the source currency, so its chip shows the source
// symbol too.
void CurrencyConvertDialog::syncFields()
{
    _sourceText->setText(_logic.sourceText());
    _feeText->setText(_logic.feeText());
    _priceText->setText(_logic.priceText());
    _targetText->setText(_logic.targetText());
    _formula->setText(_logic.formula());
    _sourceChip->setCode(_logic.sourceSymbol());
    if (_feeChip)
        _feeChip->setCode(_logic.sourceSymbol());
    _targetChip->setCode(_logic.targetSymbol());
}

QCoro::Task<> CurrencyConvertDialog::chooseSource()
{
    // Ends editing in the field that has focus before the sheet opens; there may be none.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QPointer<CurrencyConvertDialog> self = this;
    const std::optional<Currency> picked
        = co_await SelectedCurrencyListSheet::pick(this, S::currency_manage_title());
    if (!self || !picked)
        co_return;
    // Must come before autoConvert(), which reads the source symbol from `_logic`. Syncing in
    // between shows the new currency at once, while its rate is still being loaded.
    _logic.changeSource(picked->symbol);
    syncFields();
    // No member is used after this wait, so no further check of `self` is needed.
    co_await autoConvert();
}

void CurrencyConvertDialog::confirm()
{
    const CurrencyConvertLogic::Confirmed done = _logic.confirm();
    // Without values the input was refused: the reason is shown and the dialog stays open for the
    // user to correct it.
    if (!done.values) {
        toast(done.message);
        return;
    }
    // Copied first: closing deletes the dialog.
    const ConfirmCallback onConfirm = _onConfirm;
    const CurrencyValues values = *done.values;
    // Runs before close(), so the result is already stored when the wait in show() ends.
    if (onConfirm)
        onConfirm(values);
    close();
}

void CurrencyConvertDialog::cancel()
{
    // The confirm callback is not run, so show() returns no values.
    close();
}

void CurrencyConvertDialog::close()
{
    // Closes the route that holds the dialog rather than hiding the widget, which is what ends the
    // wait in show().
    closeRouteOf(this);
}

void CurrencyConvertDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Without this the card would get an outline in the painter's default pen.
    p.setPen(Qt::NoPen);
    p.setBrush(dialogV2Style().card);
    p.drawRoundedRect(rect(), KitStyles::kDialogRadius, KitStyles::kDialogRadius);
}
