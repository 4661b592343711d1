#include "ui/billentry/chips/currency_chip_widget.h"

#include "bean/currency.h"
#include "core/async/fire_and_forget.h"
#include "core/bill/currency_chip_state.h"
#include "core/bill/submit_bill_presenter.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/currency/convertdialog/currency_convert_dialog.h"
#include "ui/currency/currency_choose_widget.h"
#include "ui/currency/selected_currency_list_sheet.h"

#include <QHBoxLayout>
#include <QPointer>

namespace {

CurrencyChipWidget::CurrencyPicker &pickerHook()
{
    static CurrencyChipWidget::CurrencyPicker f;
    return f;
}

CurrencyChipWidget::Converter &converterHook()
{
    static CurrencyChipWidget::Converter f;
    return f;
}

QCoro::Task<std::optional<QString>> pickFromSheet(QWidget *context)
{
    const QString title = S::currency_manage_title();
    const auto chosen = co_await SelectedCurrencyListSheet::pick(context, title);
    if (!chosen)
        co_return std::nullopt;
    co_return chosen->symbol;
}

} // namespace

void CurrencyChipWidget::setCurrencyPickerForTest(CurrencyPicker picker)
{
    pickerHook() = std::move(picker);
}

void CurrencyChipWidget::setConverterForTest(Converter converter)
{
    converterHook() = std::move(converter);
}

CurrencyChipWidget::CurrencyChipWidget(SubmitBillPresenter *presenter,
    std::function<void(const CurrencyValues &)> onSetCurrency, std::function<void()> onClick, QWidget *parent)
    : QWidget(parent)
    , _presenter(presenter)
    , _onSetCurrency(std::move(onSetCurrency))
    , _onClick(std::move(onClick))
{
    setObjectName(QStringLiteral("currency_chip"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    _chip = new CurrencyChooseWidget(
        CurrencyChipState::chipCode(*_presenter), [this] { onTap(); }, true, this,
        QStringLiteral("submit_bill_currency_chip"));
    _chip->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(_chip);
}

QString CurrencyChipWidget::code() const
{
    return _chip->code();
}

void CurrencyChipWidget::refresh()
{
    _chip->setCode(CurrencyChipState::chipCode(*_presenter));
}

void CurrencyChipWidget::onTap()
{
    const CurrencyChipState::Tap tap = CurrencyChipState::onTap(*_presenter);
    switch (tap.action) {
    case CurrencyChipState::TapAction::Refuse:
        toast(tap.message);
        break;
    case CurrencyChipState::TapAction::PickCurrency:
        fireAndForget(pickThenConvert(), "entry.currency.pick");
        break;
    case CurrencyChipState::TapAction::Convert:
        fireAndForget(onChooseCurrency(std::nullopt), "entry.currency.convert");
        break;
    case CurrencyChipState::TapAction::ShowExisting:
        if (const auto &values = _presenter->currencyValues())
            fireAndForget(convert(*values), "entry.currency.existing");
        break;
    }
    // At once, not after the dialog.
    if (_onClick)
        _onClick();
}

QCoro::Task<> CurrencyChipWidget::pickThenConvert()
{
    QPointer self = this;
    std::optional<QString> code;
    if (pickerHook())
        code = co_await pickerHook()(this);
    else
        code = co_await pickFromSheet(this);
    if (!self || !code)
        co_return;
    co_await onChooseCurrency(code);
}

QCoro::Task<> CurrencyChipWidget::onChooseCurrency(std::optional<QString> code)
{
    const CurrencyValues values = CurrencyChipState::valuesFor(*_presenter, code);
    co_await convert(values);
}

QCoro::Task<> CurrencyChipWidget::convert(CurrencyValues values)
{
    QPointer self = this;
    const int type = _presenter->billType();
    const std::optional<AccountRef> account = CurrencyChipState::accountOf(*_presenter);
    std::optional<CurrencyValues> result;
    if (converterHook())
        result = co_await converterHook()(this, type, account, values);
    else
        result = co_await CurrencyConvertDialog::show(this, type, account, values);
    if (!self || !result)
        co_return;
    _presenter->onSetCurrency(*result);
    refresh();
    if (_onSetCurrency)
        _onSetCurrency(*result);
}
