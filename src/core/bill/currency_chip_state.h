#pragma once

#include "bean/currency_values.h"

#include <QString>

#include <optional>

class SubmitBillPresenter;

// What the entry page's currency chip shows and does: the code on it, what a
// tap leads to, and the values a conversion starts from.
class CurrencyChipState {
public:
    enum class TapAction {
        Refuse, // a toast, nothing opens
        PickCurrency, // the currency list first, then the conversion
        Convert, // the conversion at once (transfers: the accounts give the currencies)
        ShowExisting, // the conversion over the values already entered
    };
    struct Tap {
        TapAction action = TapAction::Refuse;
        QString message; // the toast of a refusal
    };

    // The values' source currency, else the base currency.
    static QString chipCode(const SubmitBillPresenter &presenter);
    static Tap onTap(const SubmitBillPresenter &presenter);
    // The amounts of the bill being entered, in `code` (non-transfers) or in
    // the accounts' currencies (transfers).
    static CurrencyValues valuesFor(const SubmitBillPresenter &presenter, const std::optional<QString> &code);
    // The account the conversion converts into: the current type's account.
    static std::optional<AccountRef> accountOf(const SubmitBillPresenter &presenter);
};
