/*
 * Decides what happens to a prepayment form between typing the amounts and sending them. The form
 * carries the state: amounts are parsed from its texts on each call, and it keeps two conversions,
 * transferCurrency for the money paid and spendCurrency, derived from it, for the plan's money.
 * check brings the conversions up to date, then refuses, asks for a conversion or lets the preview
 * open. conversionToAsk and convertCurrency are the two ends of that question. requestMap and
 * previewBills only read the form, so they rely on check having run after the last edit.
 */
#include "core/cycle/installment/installment_prepay_rules.h"

#include "common/money/decimal.h"
#include "core/cycle/installment/installment_amounts_rules.h"
#include "core/functions.h"
#include "generated/l10n/s.h"

#include <cmath>

namespace installment_prepay_detail {
// An account not read yet and an account without a currency both count as holding the base
// currency.
QString currencyOf(const std::optional<Asset> &account, const QString &base)
{
    return account && account->currency ? *account->currency : base;
}

bool isBase(const std::optional<Asset> &account, const QString &base)
{
    // A plan account not found locally counts as one in the base currency.
    return !account || currencyOf(account, base) == base;
}

// The amount that stands for the plan account's money in the base currency.
std::optional<CurrencyValues> spendConversion(
    const InstallmentPrepayForm &form, const CurrencyValues &transfer, const QString &base)
{
    // Without a value here the spend bill and the request carry no conversion, which is right for
    // a plan account in the base currency.
    if (isBase(form.planAccount, base))
        return std::nullopt;
    CurrencyValues spend;
    spend.srcSymbol = currencyOf(form.planAccount, base);
    spend.srcValue = form.plan.money;
    spend.targetSymbol = base;
    spend.baseSymbol = base;
    // The rate comes from the transfer: a target value of 500 worth 3500 in the base currency
    // gives 7, so plan money of 1000 becomes 7000. The division needs a targetValue that is not 0,
    // which both callers check first.
    const double converted = Decimal::multiple(form.plan.money, transfer.baseValue / transfer.targetValue);
    spend.targetValue = converted;
    spend.baseValue = converted;
    return spend;
}

// Less than half a cent counts as nothing: 0.004 is zero, 0.01 is not. NaN and infinity count as
// zero too, so one test covers every value that can't serve as a divisor.
bool zero(double v)
{
    return std::fabs(v) < 0.005 || !std::isfinite(v);
}
} // namespace installment_prepay_detail

namespace InstallmentPrepayRules {

double amount(const InstallmentPrepayForm &form)
{
    return InstallmentAmountsRules::readAmount(form.amountText);
}

double fee(const InstallmentPrepayForm &form)
{
    return InstallmentAmountsRules::readAmount(form.feeText);
}

void chooseFromAccount(InstallmentPrepayForm &form, Asset account)
{
    // Accounts are compared by id, so choosing the same one again keeps the conversions and only
    // replaces the record. The comparison has to come before the move below.
    if (form.fromAccount && form.fromAccount->assetId != account.assetId) {
        form.transferCurrency.reset();
        form.spendCurrency.reset();
    }
    form.fromAccount = std::move(account);
}

CurrencyValues conversionToAsk(const InstallmentPrepayForm &form, const QString &baseCurrency)
{
    namespace d = installment_prepay_detail;
    // An existing conversion is offered again as it stands. A new one leaves the target and base
    // values for the dialog to fill, and its source is amount plus fee: 100 and 2 give 102.
    CurrencyValues v;
    if (form.transferCurrency) {
        v = *form.transferCurrency;
    } else {
        v.srcSymbol = d::currencyOf(form.fromAccount, baseCurrency);
        v.srcValue = Decimal::add(amount(form), fee(form));
        v.srcFeeOrCoupon = fee(form);
        v.targetSymbol = d::currencyOf(form.planAccount, baseCurrency);
        v.baseSymbol = baseCurrency;
    }
    v.srcEditable = false;
    v.feeEditable = false;
    return v;
}

std::optional<QString> convertCurrency(
    InstallmentPrepayForm &form, const CurrencyValues &returned, const QString &baseCurrency)
{
    namespace d = installment_prepay_detail;
    // The test comes before the form is touched, so a refusal keeps the earlier conversions. A
    // base value of 0 passes; only one that isn't finite is refused.
    if (d::zero(returned.targetValue) || !std::isfinite(returned.baseValue))
        return S::installment_pre_pay_wrong_rate();
    form.transferCurrency = returned;
    form.spendCurrency = d::spendConversion(form, returned, baseCurrency);
    return std::nullopt;
}

void followAmounts(InstallmentPrepayForm &form, const QString &baseCurrency)
{
    if (!form.transferCurrency)
        return;
    CurrencyValues &t = *form.transferCurrency;
    const double a = amount(form);
    const double f = fee(form);
    const double source = Decimal::add(a, f);
    // Unchanged amounts leave at once, so the converted values are not scaled and rounded again on
    // each check.
    if (t.srcValue == source && t.srcFeeOrCoupon == f)
        return;
    // Rates apply to the source after the deduction for the fee, so old and new are compared net.
    // Both must be above 0: the old one is a divisor, and the new one would otherwise wipe out the
    // converted values.
    const double oldNet = t.netSource(Bill::Transfer);
    const double newNet = Decimal::sub(source, CurrencyValues::deduction(Bill::Transfer, f));
    if (oldNet <= 0 || newNet <= 0) {
        // No rate to keep: the next Next step asks again.
        form.transferCurrency.reset();
        form.spendCurrency.reset();
        return;
    }
    // Both values grow with the net source. If it goes from 100 to 150, a target of 20 becomes 30
    // and a base value of 700 becomes 1050.
    t.targetValue = Decimal::multiple(newNet, t.targetValue / oldNet);
    t.baseValue = Decimal::multiple(newNet, t.baseValue / oldNet);
    t.srcValue = source;
    t.srcFeeOrCoupon = f;
    if (installment_prepay_detail::zero(t.targetValue)) {
        // A small amount can round the target down to zero, which would break the next division. t
        // refers into the optional, so it must not be used after this reset.
        form.transferCurrency.reset();
        form.spendCurrency.reset();
        return;
    }
    form.spendCurrency = installment_prepay_detail::spendConversion(form, t, baseCurrency);
}

NextStepResult check(InstallmentPrepayForm &form, bool imagesReady, const QString &baseCurrency)
{
    namespace d = installment_prepay_detail;
    if (!form.fromAccount)
        return { NextStep::Refused, S::installment_pre_pay_wrong_from_asset() };
    // Nothing paid is no prepayment.
    if (amount(form) <= 0)
        return { NextStep::Refused, S::installment_pre_pay_wrong_money() };
    // This has to run before the two conversion tests, because it may drop conversions whose rate
    // can't be kept.
    followAmounts(form, baseCurrency);
    if (!d::isBase(form.fromAccount, baseCurrency) && !form.transferCurrency)
        return { NextStep::AskConversion, {} };
    // Reached when the payer holds the base currency but the plan account doesn't, or when the
    // plan account was read only after the conversion was taken.
    if (!d::isBase(form.planAccount, baseCurrency) && !form.spendCurrency)
        return { NextStep::AskConversion, {} };
    if (fee(form) < 0)
        return { NextStep::Refused, S::installment_pre_pay_wrong_fee() };
    if (!imagesReady)
        return { NextStep::Refused, S::bill_image_is_uploading() };
    return { NextStep::Preview, {} };
}

Json requestMap(const InstallmentPrepayForm &form, qint64 bookId, const QStringList &imageKeys)
{
    Json map = Json::object();
    // -1 stands for a missing id, here and for the paying account.
    map["dataid"] = form.plan.dataId.value_or(-1);
    map["bookid"] = bookId;
    map["time"] = form.date.toSecsSinceEpoch();
    map["fee"] = double(fee(form));
    map["money"] = double(amount(form));
    map["fromid"] = form.fromAccount ? form.fromAccount->assetId : -1;
    const QString remark = form.remark.trimmed();
    if (!remark.isEmpty())
        map["remark"] = remark.toStdString();
    if (!imageKeys.isEmpty()) {
        Json keys = Json::array();
        for (const QString &k : imageKeys)
            keys.push_back(k.toStdString());
        map["images"] = keys;
    }
    // The qualified call picks the toJson of the base class CurrencyExtra, whatever CurrencyValues
    // itself defines.
    if (form.spendCurrency)
        map["spendCurrency"] = form.spendCurrency->CurrencyExtra::toJson();
    if (form.transferCurrency)
        map["transferCurrency"] = form.transferCurrency->CurrencyExtra::toJson();
    return map;
}

QList<Bill> previewBills(
    const InstallmentPrepayForm &form, const QString &userId, const QStringList &imageKeys)
{
    const QString remark = form.remark.trimmed();
    const qint64 time = form.date.toSecsSinceEpoch();
    const std::optional<QStringList> images
        = imageKeys.isEmpty() ? std::nullopt : std::optional<QStringList>(imageKeys);
    const qint64 planAsset = form.plan.assetid.value_or(-1);

    // With a conversion, srcValue is the same plan money that spendConversion copied in; the
    // converted amounts travel in the extra.
    Bill spend = Bill::newInstance(userId, Bill::Spend, remark, time,
        form.spendCurrency ? form.spendCurrency->srcValue : form.plan.money, images);
    spend.status = Bill::StatusSynced;
    spend.id = generateId();
    spend.assetid = planAsset;
    BillExtra spendExtra;
    spendExtra.transfee = 0;
    spendExtra.curr
        = form.spendCurrency ? CurrencyValues::toCurrencyExtra(&*form.spendCurrency) : std::nullopt;
    spend.extra = spendExtra;

    Bill repay = Bill::newInstance(userId, Bill::CreditRepay, remark, time,
        form.transferCurrency ? form.transferCurrency->srcValue : amount(form), images);
    repay.status = Bill::StatusSynced;
    repay.id = generateId();
    // The second id is drawn once more if it equals the first, so the two preview bills can be
    // told apart.
    if (repay.id == spend.id)
        repay.id = generateId();
    repay.fromid = form.fromAccount ? form.fromAccount->assetId : -1;
    repay.targetid = planAsset;
    if (form.fromAccount)
        repay.fromact = form.fromAccount->name;
    if (form.planAccount)
        repay.targetact = form.planAccount->name;
    BillExtra repayExtra;
    repayExtra.transfee = fee(form);
    repayExtra.curr
        = form.transferCurrency ? CurrencyValues::toCurrencyExtra(&*form.transferCurrency) : std::nullopt;
    repay.extra = repayExtra;
    repay.isLastInGroup = true;
    return { spend, repay };
}
} // namespace InstallmentPrepayRules
