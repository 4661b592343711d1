/*
 * Turns the texts of an amount dialog into a checked total with one signed extra, and such a pair
 * back into texts. layoutFor decides which inputs a bill type has; prefill and confirm both ask
 * it, so an input that isn't offered is neither filled nor read.
 */
#include "core/cycle/repeattask/bill_money_input_rules.h"

#include "generated/l10n/s.h"
#include "utils/money/dv_money_formatter.h"

#include <cmath>

namespace BillMoneyInputRules {

// Type 1 offers neither input, types 2 and 3 offer both, and other types only the coupon.
Layout layoutFor(int billType)
{
    return { billType != 1, billType == 2 || billType == 3 };
}

Prefill prefill(int billType, double total, double extra)
{
    const Layout l = layoutFor(billType);
    const auto text = [](double v) { return DVMoneyFormatter::format(v, true, false); };
    Prefill p;
    // The sign selects the field: 5 opens as a fee of 5, -5 as a coupon of 5, and 0 leaves both
    // empty.
    if (l.fee && extra > 0)
        p.fee = text(extra);
    if (l.coupon && extra < 0)
        p.coupon = text(std::abs(extra));
    if (total > 0)
        p.total = text(total);
    return p;
}

QString Outcome::message() const
{
    switch (kind) {
    case Kind::NoMoney:
        return S::alert_no_money();
    case Kind::FeeOverTotal:
        return S::bill_fee_can_not_than_total_money();
    case Kind::CouponOverTotal:
        return S::bill_coupon_can_not_than_total_money();
    case Kind::Ok:
        break;
    }
    return QString();
}

Outcome confirm(int billType, const QString &totalText, const QString &couponText, const QString &feeText)
{
    const Layout l = layoutFor(billType);
    const double total = DVMoneyFormatter::string2Double(totalText.trimmed());
    if (!std::isfinite(total) || total <= 0)
        return { Outcome::Kind::NoMoney, 0, 0 };
    double extra = 0;
    if (l.fee) {
        const double fee = DVMoneyFormatter::string2Double(feeText.trimmed());
        if (fee > total)
            return { Outcome::Kind::FeeOverTotal, total, 0 };
        if (fee > 0)
            extra = fee;
    }
    if (l.coupon) {
        const double coupon = DVMoneyFormatter::string2Double(couponText.trimmed());
        if (coupon > total)
            return { Outcome::Kind::CouponOverTotal, total, 0 };
        // There is one extra for both inputs, so a coupon above 0 replaces the fee: fee 5 and
        // coupon 3 give -3.
        if (coupon > 0)
            extra = -coupon;
    }
    return { Outcome::Kind::Ok, total, extra };
}
} // namespace BillMoneyInputRules
