/*
 * Works out what the currency chip shows and what a tap on it does, reading everything from the
 * presenter and keeping no state itself. A non-empty source currency on the presenter decides both
 * answers first. valuesFor() evaluates the typed texts into the starting amounts of a conversion,
 * with accountOf() supplying the account.
 */
#include "core/bill/currency_chip_state.h"

#include "core/bill/calculate_panel_state.h"
#include "core/bill/submit_bill_presenter.h"
#include "core/config/user_api_configs.h"
#include "generated/l10n/s.h"

QString CurrencyChipState::chipCode(const SubmitBillPresenter &presenter)
{
    const auto &values = presenter.currencyValues();
    if (values && values->srcSymbol && !values->srcSymbol->isEmpty())
        return *values->srcSymbol;
    return UserApiConfigs::getBaseCurrency();
}

CurrencyChipState::Tap CurrencyChipState::onTap(const SubmitBillPresenter &presenter)
{
    const auto &values = presenter.currencyValues();
    if (values && values->srcSymbol && !values->srcSymbol->isEmpty())
        return { TapAction::ShowExisting, {} };
    if (!SubmitBillPresenter::BillTypeIsTransfer(presenter.billType()))
        return { TapAction::PickCurrency, {} };
    const Asset *out = presenter.chooseAsset();
    if (!out)
        return { TapAction::Refuse, S::error_no_transfer_out_asset() };
    const auto &in = presenter.inAsset();
    if (!in)
        return { TapAction::Refuse, S::error_no_transfer_in_asset() };
    // Only a pair of base-currency accounts is turned away here; a base-currency account paying
    // into a foreign one goes on to Convert.
    if (out->isBaseCurrency() && in->isBaseCurrency())
        return { TapAction::Refuse, S::no_need_currency_convert() };
    return { TapAction::Convert, {} };
}

std::optional<AccountRef> CurrencyChipState::accountOf(const SubmitBillPresenter &presenter)
{
    const Asset *a = presenter.chooseAsset();
    return a ? std::optional<AccountRef>(AccountRef::of(*a)) : std::nullopt;
}

CurrencyValues CurrencyChipState::valuesFor(
    const SubmitBillPresenter &presenter, const std::optional<QString> &code)
{
    const double amount = CalculatePanelState::calculateValue(presenter.moneyText());
    const double fee = CalculatePanelState::calculateValue(presenter.feeText());
    const double coupon = CalculatePanelState::calculateValue(presenter.couponText());
    const std::optional<AccountRef> account = accountOf(presenter);
    const auto &in = presenter.inAsset();
    // A transfer that still lacks one of its accounts falls through to the non-transfer values,
    // where `code` counts.
    if (SubmitBillPresenter::BillTypeIsTransfer(presenter.billType()) && account && in)
        return CurrencyValues::fromTransfer(*account, AccountRef::of(*in), amount, fee, coupon);
    // The pointer aims at the local `account`, so it holds only for this call.
    return CurrencyValues::fromNonTransfer(code, account ? &*account : nullptr, amount, fee, coupon);
}
