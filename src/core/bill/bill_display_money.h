#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Bill;

// The money texts of one stored bill, as bill rows, the preview and the
// detail sheet show them.
struct BillMoneyItems {
    // As entered: the money plus the absolute fee or coupon, or the source
    // value of a multi-currency bill.
    double totalMoney = 0;
    QString totalMoneyStr;
    // The type the real amount is shown under: the bill's, or 0 / 1 when
    // refunds or reimbursements turn it over.
    int moneyType = 0;
    // What is left after fees, coupons, refunds and reimbursements.
    double realMoney = 0;
    QString realMoneyStr;
    // "≈ …" or "= …" for a bill kept in another currency.
    std::optional<QString> currencyHint;
    // Refund note, reimbursement note, fee or coupon note, and on request
    // the real-amount line, in that order.
    QStringList extraTexts;
    // The real amount with its currency sign, without a type sign.
    QString realMoneyPlainStr;
};

class BillDataHelper {
public:
    // Reads only the bill and its extra; `withReal` adds the real-amount
    // line when a fee, coupon, refund or reimbursement changes the amount.
    static BillMoneyItems getDisplayMoney(const Bill &bill, bool withReal = false);
};
