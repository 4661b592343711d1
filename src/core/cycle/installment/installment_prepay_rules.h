#pragma once

#include "bean/asset.h"
#include "bean/currency_values.h"
#include "common/json/json.h"
#include "common/records/bill.h"
#include "common/records/installment.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// What the prepayment form holds, apart from its widgets.
struct InstallmentPrepayForm {
    Installment plan;
    std::optional<Asset> planAccount; // the account of the plan's "assetid", once read
    std::optional<Asset> fromAccount; // the repayment account
    QString amountText;
    QString feeText;
    QString remark;
    QDateTime date;
    std::optional<CurrencyValues> transferCurrency;
    std::optional<CurrencyValues> spendCurrency;
};

// The rules of paying the rest of a running plan at once: reading the
// amounts, the currency conversions, the checks of Next step, the request
// and the two bills the preview shows.
namespace InstallmentPrepayRules {
// A and F: the trimmed field as money, 0 when empty.
double amount(const InstallmentPrepayForm &form);
double fee(const InstallmentPrepayForm &form);

// A new repayment account: another account discards both conversions.
void chooseFromAccount(InstallmentPrepayForm &form, Asset account);

// The values the conversion dialog starts from: the existing transfer
// conversion, or a new one of A + F with the fee F, both fixed.
CurrencyValues conversionToAsk(const InstallmentPrepayForm &form, const QString &baseCurrency);
// Takes the dialog's values, and the spend conversion the plan account
// needs. A conversion whose target value is 0 is refused (it would turn
// the spend conversion into inf): the message, nothing taken.
std::optional<QString> convertCurrency(
    InstallmentPrepayForm &form, const CurrencyValues &returned, const QString &baseCurrency);
// A conversion made for other amounts follows A and F, keeping its rates,
// so the amount sent and the converted values agree.
void followAmounts(InstallmentPrepayForm &form, const QString &baseCurrency);

enum class NextStep { Refused, AskConversion, Preview };
struct NextStepResult {
    NextStep step = NextStep::Refused;
    QString message; // for Refused
};
// The checks of Next step in order. `imagesReady`: every image uploaded.
NextStepResult check(InstallmentPrepayForm &form, bool imagesReady, const QString &baseCurrency);

// The request, keys in the server's order.
Json requestMap(const InstallmentPrepayForm &form, qint64 bookId, const QStringList &imageKeys);
// The expense of the rest and the repayment, for display only.
QList<Bill> previewBills(
    const InstallmentPrepayForm &form, const QString &userId, const QStringList &imageKeys);
} // namespace InstallmentPrepayRules
