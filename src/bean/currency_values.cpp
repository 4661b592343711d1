/*
 * Keeps the source, target and base amounts of a bill consistent while it is being edited. The
 * from... builders set up the symbols and the source side, needConvert tells whether conversion is
 * still needed, and the on...Change handlers update the caller's object in place. getCurrencyExtra
 * finally reduces the state to what the bill keeps. The converted amounts relate to the net source
 * amount, so the same bill type must be passed throughout.
 */
#include "bean/currency_values.h"

#include "common/money/decimal.h"
#include "common/records/record_services.h"

namespace {

// Packs fee and coupon into one signed number, and a fee takes precedence: fee 2 with coupon 5
// gives 2, while fee 0 with coupon 5 gives -5.
double feeRule(double fee, double coupon)
{
    if (fee > 0)
        return fee;
    return coupon > 0 ? -coupon : 0;
}

QString textOf(const std::optional<QString> &v)
{
    return v ? *v : QStringLiteral("null");
}

// Keeps the converted amounts in proportion when the net source amount moves.
bool rescale(CurrencyValues &v, double oldNet, double newNet)
{
    bool changed = false;
    // The rate is derived from the old amounts, so a net of zero or less leaves the converted
    // amounts alone. With net 100 and target 700, a new net of 50 gives 50 * 7 = 350.
    if (oldNet > 0) {
        if (v.targetSymbol) {
            v.targetValue = Decimal::multiple(newNet, v.targetValue / oldNet);
            changed = true;
        }
        if (v.baseSymbol) {
            v.baseValue = Decimal::multiple(newNet, v.baseValue / oldNet);
            changed = true;
        }
    }
    return changed;
}

} // namespace

// Transfers deduct only a fee and other types only a coupon, returned as a positive amount. So 3
// deducts 3 on a transfer and nothing elsewhere, while -3 deducts 3 only outside transfers.
double CurrencyValues::deduction(int type, double feeOrCoupon)
{
    if (isTransferType(type))
        return feeOrCoupon > 0 ? feeOrCoupon : 0;
    return feeOrCoupon < 0 ? -feeOrCoupon : 0;
}

double CurrencyValues::netSource(int type) const
{
    return Decimal::sub(srcValue, deduction(type, srcFeeOrCoupon));
}

QString CurrencyValues::accountCurrency(const AccountRef &account)
{
    return account.currency ? *account.currency : recordBaseCurrency();
}

CurrencyValues CurrencyValues::fromTransfer(
    const AccountRef &source, const AccountRef &target, double amount, double fee, double coupon)
{
    CurrencyValues v;
    v.srcFeeOrCoupon = feeRule(fee, coupon);
    v.srcSymbol = accountCurrency(source);
    v.targetSymbol = accountCurrency(target);
    v.baseSymbol = recordBaseCurrency();
    // The target and base amounts stay 0 here, as only their currencies are known so far.
    v.srcValue = amount;
    return v;
}

CurrencyValues CurrencyValues::fromNonTransfer(const std::optional<QString> &currency,
    const AccountRef *account, double amount, double fee, double coupon)
{
    CurrencyValues v;
    v.srcFeeOrCoupon = feeRule(fee, coupon);
    v.srcSymbol = currency;
    // Without an account the bill is converted into the base currency.
    v.targetSymbol = account ? accountCurrency(*account) : recordBaseCurrency();
    v.baseSymbol = recordBaseCurrency();
    v.srcValue = amount;
    return v;
}

std::optional<CurrencyValues> CurrencyValues::fromBill(const Bill &bill)
{
    const auto c = bill.getCurrencyExtra();
    if (!c)
        return std::nullopt;
    CurrencyValues v;
    // Assigns only the inherited part, so the edit permissions keep their defaults and the fee or
    // coupon has to be filled in separately.
    static_cast<CurrencyExtra &>(v) = *c;
    v.srcFeeOrCoupon = bill.extra ? bill.extra->transfee : 0;
    return v;
}

std::optional<CurrencyValues> CurrencyValues::copy(const CurrencyValues *values)
{
    return values ? std::optional<CurrencyValues>(*values) : std::nullopt;
}

std::optional<CurrencyExtra> CurrencyValues::toCurrencyExtra(const CurrencyValues *values)
{
    // The cast copies just the inherited part and drops the fee or coupon and the edit
    // permissions.
    return values ? std::optional<CurrencyExtra>(static_cast<const CurrencyExtra &>(*values)) : std::nullopt;
}

std::optional<CurrencyExtra> CurrencyValues::getCurrencyExtra(
    int type, const AccountRef *account, const CurrencyValues *values, const QString &baseCurrency)
{
    if (!values)
        return std::nullopt;
    // A bill other than a transfer needs no record when everything is in the base currency.
    // Without an account, a missing source currency counts as base; with one, the source, account
    // and base currencies must all agree. Transfers get a record whenever values are given.
    const bool transfer = isTransferType(type);
    if (!transfer) {
        if (!account) {
            if (!values->srcSymbol || *values->srcSymbol == baseCurrency)
                return std::nullopt;
        } else {
            const QString cur = accountCurrency(*account);
            if (values->srcSymbol == cur && cur == baseCurrency)
                return std::nullopt;
        }
    }
    CurrencyExtra out;
    out.srcSymbol = values->srcSymbol;
    out.srcValue = values->srcValue;
    // A currency without a positive amount is an unfinished conversion and is left out with its
    // symbol.
    if (values->targetSymbol && values->targetValue > 0) {
        out.targetSymbol = values->targetSymbol;
        out.targetValue = values->targetValue;
    }
    if (values->baseSymbol && values->baseValue > 0) {
        out.baseSymbol = values->baseSymbol;
        out.baseValue = values->baseValue;
    }
    // Within one currency the target amount is the net source amount.
    if (transfer && out.srcSymbol && out.targetSymbol == out.srcSymbol)
        out.targetValue = values->netSource(type);
    return out;
}

bool CurrencyValues::needConvert(
    int type, const AccountRef *account, const AccountRef *target, const CurrencyValues *values)
{
    const QString base = recordBaseCurrency();
    if (!isTransferType(type)) {
        if (!account) {
            if (!values || values->srcSymbol == base)
                return false;
            // Without an account the conversion is complete once it targets the base currency and
            // both amounts are positive.
            return !(values->targetSymbol == base && values->srcValue > 0 && values->targetValue > 0);
        }
        const QString cur = accountCurrency(*account);
        if (!values)
            return cur != base;
        if (values->srcSymbol == base && cur == base)
            return false;
        // Neither side is in the account's currency, so the values belong to another account and
        // must be converted anew.
        if (values->srcSymbol != cur && values->targetSymbol != cur)
            return true;
        return !(values->srcValue > 0 && values->targetValue > 0);
    }
    if (!account || !target)
        return true;
    const QString srcCur = accountCurrency(*account), targetCur = accountCurrency(*target);
    // With no values yet, only a transfer between two base currency accounts can go without
    // conversion.
    if (!values)
        return srcCur == base ? targetCur != base : true;
    // For transfers only the three currencies are compared; the amounts play no part.
    return !(values->srcSymbol == srcCur && values->targetSymbol == targetCur && values->baseSymbol == base);
}

bool CurrencyValues::onSrcAssetChange(const AccountRef *account, CurrencyValues *values)
{
    if (!values)
        return false;
    if (!account) {
        values->srcSymbol.reset();
        return true;
    }
    const QString cur = accountCurrency(*account);
    if (values->srcSymbol == cur)
        return false;
    // The target amount belonged to the old currency pair, so its symbol and value are cleared
    // together.
    values->srcSymbol = cur;
    values->targetSymbol.reset();
    values->targetValue = 0;
    values->baseSymbol = recordBaseCurrency();
    return true;
}

bool CurrencyValues::onSrcValueChange(CurrencyValues *values, int type, double amount)
{
    if (!values || amount <= 0)
        return false;
    const double d = deduction(type, values->srcFeeOrCoupon);
    // Rescaling needs the old source amount, so it must run before the new one is stored. With
    // source 100, coupon 20 and target 40 on a non-transfer, a new amount of 180 moves the net
    // from 80 to 160 and the target to 80. The result reports only the converted amounts; the
    // source is stored either way.
    const bool changed = rescale(*values, Decimal::sub(values->srcValue, d), Decimal::sub(amount, d));
    values->srcValue = amount;
    return changed;
}

bool CurrencyValues::onFeeOrCouponChange(CurrencyValues *values, int type, double feeOrCoupon)
{
    if (!values)
        return false;
    const double d1 = deduction(type, values->srcFeeOrCoupon), d2 = deduction(type, feeOrCoupon);
    // Equal deductions alone are not enough to stop: on a transfer, going from 0 to -5 leaves the
    // net unchanged, yet the new value must be stored.
    if (d1 == d2 && feeOrCoupon == values->srcFeeOrCoupon)
        return false;
    const bool changed
        = rescale(*values, Decimal::sub(values->srcValue, d1), Decimal::sub(values->srcValue, d2));
    values->srcFeeOrCoupon = feeOrCoupon;
    return changed;
}

QString CurrencyValues::toString() const
{
    return QStringLiteral("srcSymbol=%1;srcValue=%2;srcFeeOrCoupon=%3;targetSymbol=%4;targetValue=%5;"
                          "baseSymbol=%6;baseValue=%7")
        .arg(textOf(srcSymbol), doubleToText(srcValue), doubleToText(srcFeeOrCoupon), textOf(targetSymbol),
            doubleToText(targetValue), textOf(baseSymbol), doubleToText(baseValue));
}

bool CurrencyValues::operator==(const CurrencyValues &o) const
{
    // The edit permissions count too, so equal amounts with different permissions are not equal.
    return CurrencyExtra::operator==(o) && srcFeeOrCoupon == o.srcFeeOrCoupon && srcEditable == o.srcEditable
        && feeEditable == o.feeEditable;
}
