#pragma once

#include <QString>

// The amount dialog of repeat tasks without its widgets: which inputs a
// bill type offers, what they start with and what Confirm makes of them.
namespace BillMoneyInputRules {
struct Layout {
    bool coupon = false; // every type but income
    bool fee = false; // transfers and card repayments
    bool help() const { return coupon || fee; }
    bool subtitle() const { return coupon && fee; }
};
Layout layoutFor(int billType);

// The texts the three inputs open with, from the pair (total, signed extra).
struct Prefill {
    QString total;
    QString coupon;
    QString fee;
};
Prefill prefill(int billType, double total, double extra);

struct Outcome {
    enum class Kind { Ok, NoMoney, FeeOverTotal, CouponOverTotal };
    Kind kind = Kind::Ok;
    double total = 0;
    double extra = 0; // above 0 a fee, below 0 a coupon
    bool ok() const { return kind == Kind::Ok; }
    // The toast of a refusal; empty for Ok.
    QString message() const;
};
// The checks of Confirm in their order. A negative or unreadable fee or
// coupon counts as none; a fee or coupon equal to the total is allowed.
Outcome confirm(int billType, const QString &totalText, const QString &couponText, const QString &feeText);
} // namespace BillMoneyInputRules
