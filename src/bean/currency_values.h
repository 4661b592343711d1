#pragma once

#include "common/records/bill.h"
#include "common/records/currency_extra.h"

#include <optional>

// The amounts of a bill in other currencies while it is being entered or
// edited, with the fee or coupon and two edit permissions. Operations that
// take values accept none (nullptr) for them.
class CurrencyValues : public CurrencyExtra {
public:
    double srcFeeOrCoupon = 0; // fee when positive, coupon when negative
    bool srcEditable = true;
    bool feeEditable = true;

    static bool isTransferType(int type) { return type == Bill::Transfer || type == Bill::CreditRepay; }
    // What is kept out of the converted part of the source amount.
    static double deduction(int type, double feeOrCoupon);
    double netSource(int type) const;

    static CurrencyValues fromTransfer(
        const AccountRef &source, const AccountRef &target, double amount, double fee, double coupon);
    static CurrencyValues fromNonTransfer(const std::optional<QString> &currency, const AccountRef *account,
        double amount, double fee, double coupon);
    static std::optional<CurrencyValues> fromBill(const Bill &bill);
    static std::optional<CurrencyValues> copy(const CurrencyValues *values);
    static std::optional<CurrencyExtra> toCurrencyExtra(const CurrencyValues *values);

    static std::optional<CurrencyExtra> getCurrencyExtra(
        int type, const AccountRef *account, const CurrencyValues *values, const QString &baseCurrency);
    static bool needConvert(
        int type, const AccountRef *account, const AccountRef *target, const CurrencyValues *values);
    static bool onSrcAssetChange(const AccountRef *account, CurrencyValues *values);
    static bool onSrcValueChange(CurrencyValues *values, int type, double amount);
    static bool onFeeOrCouponChange(CurrencyValues *values, int type, double feeOrCoupon);

    // The account's currency, or the base currency when it has none.
    static QString accountCurrency(const AccountRef &account);

    QString toString() const;
    bool operator==(const CurrencyValues &o) const;
};
