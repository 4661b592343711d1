/*
 * Keeps the source, fee, price and target amounts of one currency conversion in step as texts.
 * Edits of source, fee or price run forward through netSource to a new target, while an edit of
 * the target runs backward to a new price. The sign of the stored srcFeeOrCoupon picks fee or
 * coupon throughout, and no edit alters it. The currency rows from setRows or applyConversion are
 * kept because confirm needs them when the base is neither the target nor the source currency.
 * confirm parses the texts afresh and leaves the object unchanged.
 */
#include "currency/currency_convert_logic.h"

#include "common/money/decimal.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "currency/currency_convertor.h"
#include "generated/l10n/s.h"
#include "utils/money/dv_money_formatter.h"

#include <cmath>

namespace {
QString base()
{
    return SessionContext::instance().baseCurrency();
}

// Positive amounts with 2 decimals, the rest as an empty field.
QString initialText(double v)
{
    return v > 0 ? toFixedText(v, 2) : QString();
}
} // namespace

CurrencyConvertLogic::CurrencyConvertLogic(
    int billType, std::optional<AccountRef> account, CurrencyValues values)
    : _type(billType)
    , _account(std::move(account))
    , _values(std::move(values))
{
    applyTargetRule();
    _source = initialText(_values.srcValue);
    // The field shows the size alone; the sign stays in _values, and confirm puts it back on the
    // result.
    _fee = initialText(std::abs(_values.srcFeeOrCoupon));
    _target = initialText(_values.targetValue);
    // The target amount gives the first price if there is one: 710 for a source of 100 gives
    // 7.10000000. Otherwise the base amount takes its place. A zero source is ruled out because it
    // would be the divisor.
    std::optional<double> first;
    if (_values.targetValue > 0 && _values.srcValue != 0)
        first = _values.targetValue / _values.srcValue;
    else if (_values.targetValue <= 0 && _values.baseValue > 0 && _values.srcValue != 0)
        first = _values.baseValue / _values.srcValue;
    if (first && std::isfinite(*first)) {
        _price = toFixedText(*first, 8);
        _hadFirstPrice = true;
    }
}

bool CurrencyConvertLogic::sourceCurrencyChangeable() const
{
    return !CurrencyValues::isTransferType(_type) && _type != Bill::Refund && _type != Bill::BaoxiaoRecord;
}

// Tells whether the target side is the base amount. That holds without an account, and also when
// the account already holds the source currency, since nothing has to be converted for it: a USD
// bill on a USD account with base CNY gets the target CNY.
bool CurrencyConvertLogic::targetIsBase() const
{
    if (!_account)
        return true;
    return CurrencyValues::accountCurrency(*_account) == _values.srcSymbol.value_or(QString());
}

QString CurrencyConvertLogic::sourceLabel() const
{
    return CurrencyValues::isTransferType(_type) ? S::currency_from_money() : S::amount();
}

QString CurrencyConvertLogic::feeLabel() const
{
    return isFee() ? S::fee() : S::coupon();
}

QString CurrencyConvertLogic::targetTitle() const
{
    // Transfers are tested first because targetIsBase does not look at the bill type and could
    // answer true for them.
    if (CurrencyValues::isTransferType(_type))
        return S::currency_target_money();
    if (targetIsBase())
        return S::currency_base();
    if (_type == Bill::Refund || _type == Bill::BaoxiaoRecord)
        return S::currency_target_money();
    return S::currency_out_money();
}

QString CurrencyConvertLogic::targetHint() const
{
    if (CurrencyValues::isTransferType(_type))
        return QString();
    if (targetIsBase())
        return S::currency_convert_to_base();
    if (_type == Bill::Refund)
        return S::currency_refund_money_hint();
    if (_type == Bill::BaoxiaoRecord)
        return _account ? S::currency_ed_baoxiao_money_hint_with_asset()
                        : S::currency_ed_baoxiao_money_hint_no_asset();
    return S::currency_out_money_hint();
}

// Settles the target currency from the account and the source symbol, so it must run again
// whenever the source symbol changes. Transfers keep the target the caller gave. Reading *_account
// is valid in the last branch because targetIsBase is true without an account.
void CurrencyConvertLogic::applyTargetRule()
{
    if (CurrencyValues::isTransferType(_type))
        return;
    if (targetIsBase())
        _values.targetSymbol = base();
    else
        _values.targetSymbol = CurrencyValues::accountCurrency(*_account);
}

double CurrencyConvertLogic::amount(const QString &text) const
{
    return string2Double(text.trimmed());
}

double CurrencyConvertLogic::rawPrice() const
{
    return string2Double(_price.trimmed(), -1);
}

// A fee (positive) comes off the source for transfers, a coupon (negative) for the other types. In
// the remaining pairings the amount is entered but the source is converted in full.
bool CurrencyConvertLogic::deducts() const
{
    const double sign = _values.srcFeeOrCoupon;
    if (sign > 0)
        return CurrencyValues::isTransferType(_type);
    if (sign < 0)
        return !CurrencyValues::isTransferType(_type);
    return false;
}

// With a deducted fee of 2, a source of 100 gives 98. The result turns negative when the fee
// exceeds the source, so editTarget checks it before dividing and confirm refuses such a fee.
double CurrencyConvertLogic::netSource(double a, double feeAmount) const
{
    if (feeAmount > 0 && deducts())
        return Decimal::sub(a, feeAmount);
    return a;
}

void CurrencyConvertLogic::writeTargetFromPrice()
{
    // For a source of 100, a deducted fee of 2 and a price of 7.1 this converts 98 and writes
    // 695.80.
    const double net = netSource(amount(_source), amount(_fee));
    _target = toFixedText(Decimal::multiple(net, rawPrice()), 2);
}

void CurrencyConvertLogic::refreshFormula()
{
    const QString s = _source.trimmed();
    const QString p = _price.trimmed();
    const QString f = _fee.trimmed();
    // Written as a negated test so that a NaN clears the formula too.
    if (!(amount(_source) > 0 && string2Double(p, 8) > 0)) {
        _formula.clear();
        return;
    }
    // Follows the same condition as netSource, so the formula shows the calculation behind the
    // target, for example ≈(100-2)*7.1.
    if (amount(_fee) > 0 && deducts())
        _formula = QStringLiteral("≈(") + s + QLatin1Char('-') + f + QStringLiteral(")*") + p;
    else
        _formula = QStringLiteral("≈") + s + QLatin1Char('*') + p;
}

// Keeps the text exactly as typed and overwrites the target, even one the user entered by hand;
// the price stays.
void CurrencyConvertLogic::editSource(const QString &text)
{
    _source = text;
    writeTargetFromPrice();
    refreshFormula();
}

void CurrencyConvertLogic::editFee(const QString &text)
{
    _fee = text;
    writeTargetFromPrice();
    refreshFormula();
}

void CurrencyConvertLogic::editPrice(const QString &text)
{
    _price = text;
    if (amount(_source) >= 0)
        writeTargetFromPrice();
    refreshFormula();
}

// The inverse of writeTargetFromPrice: a target of 695.8 for a net source of 98 gives the price
// 7.10000000. The target text is not rewritten, so typing is not disturbed.
void CurrencyConvertLogic::editTarget(const QString &text)
{
    _target = text;
    const double a = amount(_source);
    const double net = netSource(a, amount(_fee));
    // Without a positive net source there is nothing to divide by, so the former price and formula
    // remain.
    if (!(a > 0 && net > 0))
        return;
    _price = toFixedText(amount(_target) / net, 8);
    refreshFormula();
}

void CurrencyConvertLogic::setRows(std::optional<Currency> source, std::optional<Currency> base)
{
    _sourceRow = std::move(source);
    _baseRow = std::move(base);
}

std::optional<QString> CurrencyConvertLogic::applyConversion(
    std::optional<Currency> source, std::optional<Currency> target, std::optional<Currency> base)
{
    // A missing base row is accepted here, because the price needs two rows and confirm checks the
    // base row itself.
    if (!source || !target)
        return QString::fromUtf8(kLoadFailed);
    _sourceRow = std::move(source);
    _targetRow = std::move(target);
    _baseRow = std::move(base);
    // A missing price would write an infinite or undefined rate.
    if (!CurrencyConvertor::usablePrice(_sourceRow->baseprice)
        || !CurrencyConvertor::usablePrice(_targetRow->baseprice))
        return S::currency_rate_unusable();
    // Both prices are in the same unit, which cancels out: 6 for the source and 1.5 for the target
    // give 4 target units per source unit.
    const double price = _sourceRow->baseprice / _targetRow->baseprice;
    if (!std::isfinite(price))
        return S::currency_rate_unusable();
    // Goes through editPrice so that the target and the formula follow the new price.
    editPrice(toFixedText(price, 8));
    return std::nullopt;
}

// The texts and rows still belong to the former currency until setRows or applyConversion supplies
// new ones.
void CurrencyConvertLogic::changeSource(const QString &code)
{
    _values.srcSymbol = code;
    applyTargetRule();
}

CurrencyConvertLogic::Confirmed CurrencyConvertLogic::confirm() const
{
    const double a = amount(_source);
    const double b = amount(_target);
    const double c = amount(_fee);
    if (!(a > 0) || !(b > 0))
        return { std::nullopt, QString::fromUtf8(kNoAmount) };
    if (!DVMoneyFormatter::isAmountInRange(a) || !DVMoneyFormatter::isAmountInRange(b)
        || !DVMoneyFormatter::isAmountInRange(c))
        return { std::nullopt, S::bill_money_too_large() };
    // Works on a copy, so a refusal further down leaves the stored values as they were.
    CurrencyValues out = _values;
    out.srcValue = a;
    out.targetValue = b;
    if (_values.srcFeeOrCoupon > 0) {
        if (c > a)
            return { std::nullopt, S::bill_fee_can_not_than_total_money() };
        out.srcFeeOrCoupon = c;
    } else if (_values.srcFeeOrCoupon < 0) {
        if (c > a)
            return { std::nullopt, S::bill_coupon_can_not_than_total_money() };
        out.srcFeeOrCoupon = -c;
    } else {
        out.srcFeeOrCoupon = 0;
    }
    // The base amount is taken from the figure that needs the least conversion: the target as
    // entered, then the net source, and last the net source times a rate. With 98 net and prices
    // of 6 and 1.5 the last case gives 392.
    const double net = netSource(a, c);
    if (out.baseSymbol == out.targetSymbol) {
        out.baseValue = b;
    } else if (out.baseSymbol == out.srcSymbol) {
        // The source is in the base currency: the rate is exactly 1.
        out.baseValue = net;
    } else {
        // Without both prices the base amount would be infinite or undefined.
        if (!_sourceRow || !_baseRow || !CurrencyConvertor::usablePrice(_sourceRow->baseprice)
            || !CurrencyConvertor::usablePrice(_baseRow->baseprice))
            return { std::nullopt, S::currency_rate_unusable() };
        const double rate = _sourceRow->baseprice / _baseRow->baseprice;
        if (!std::isfinite(rate))
            return { std::nullopt, S::currency_rate_unusable() };
        out.baseValue = Decimal::multiple(net, rate);
    }
    // The base amount is stored with the bill and summed into balances.
    if (!DVMoneyFormatter::isAmountInRange(out.baseValue))
        return { std::nullopt, S::bill_money_too_large() };
    return { out, QString() };
}
