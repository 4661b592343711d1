/*
 * Turns one bill into the amounts and texts shown for it. It first settles the currency sign, the
 * total and the net amount, then writes the notes for fee, refund and reimbursement. What was
 * refunded or reimbursed is taken off the net amount, and a negative rest is shown as a positive
 * one under another type. The result is put together last, from the values gathered on the way.
 */
#include "core/bill/bill_display_money.h"

#include "common/money/decimal.h"
#include "common/records/bill.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s/baoxiao.h"
#include "generated/l10n/s/common.h"
#include "generated/l10n/s/coupon.h"
#include "generated/l10n/s/income.h"
#include "generated/l10n/s/misc.h"
#include "generated/l10n/s/refund.h"
#include "generated/l10n/s/spend.h"
#include "generated/l10n/s/transfer.h"
#include "utils/date_utils.h"

#include <cmath>

namespace {
QString signed_(double value, int type, const QString &sign)
{
    return formatMoney(value, type, sign);
}

// Type -1 is passed in place of a bill type, for texts that carry the currency sign but no type
// sign.
QString plain(double value, const QString &sign)
{
    return formatMoney(value, -1, sign);
}
} // namespace

BillMoneyItems BillDataHelper::getDisplayMoney(const Bill &bill, bool withReal)
{
    const double money = bill.money;
    const int type = bill.type;
    // The sign tells two cases apart: above zero it is a fee, below zero a coupon.
    const double fee = bill.extra ? bill.extra->transfee : 0;
    const double absFee = std::abs(fee);
    const std::optional<CurrencyExtra> curr = bill.extra ? bill.extra->curr : std::nullopt;

    QString sign;
    double total = 0;
    double net = 0;
    std::optional<QString> hint;
    if (!curr) {
        sign = CurrencyHelper::getCommonCurrencySign();
        // Without currency data the money is the net amount and the fee goes on top: 100 with a
        // fee of 2 gives total 102 and net 100. A coupon of -2 also gives 102, as the absolute
        // value is added.
        total = fee == 0 ? money : Decimal::add(money, absFee);
        net = money;
    } else {
        sign = CurrencyHelper::getCurrencySign(curr->srcSymbol);
        total = curr->srcValue;
        // Here it is the other way round: the source value is the total and the fee comes off it,
        // so 100 with a fee of 2 gives total 100 and net 98.
        net = fee == 0 ? curr->srcValue : Decimal::sub(curr->srcValue, absFee);
        // The base currency comes first; the target value is considered only when the base is
        // missing, not positive or the same as the source currency.
        if (curr->baseSymbol && curr->baseValue > 0 && curr->baseSymbol != curr->srcSymbol) {
            hint = QStringLiteral("≈")
                + signed_(curr->baseValue, type, CurrencyHelper::getCurrencySign(curr->baseSymbol));
        } else if (type == Bill::Transfer || type == Bill::CreditRepay) {
            // A transfer's target value is the other account's side, not a conversion.
        } else if (curr->targetSymbol && curr->targetValue > 0) {
            hint = QStringLiteral("=")
                + signed_(curr->targetValue, type, CurrencyHelper::getCurrencySign(curr->targetSymbol));
        }
    }

    const QString space = S::common_money_space();
    bool hasReal = false;
    QString feeNote;
    if (fee > 0)
        feeNote = S::fee() + space + plain(fee, sign);
    else if (fee < 0)
        feeNote = S::coupon_short() + space + plain(absFee, sign);
    hasReal = fee != 0;

    double refunded = 0;
    QString refundNote;
    if (bill.hasRefunded()) {
        refunded = bill.getTotalRefundMoney();
        // Compared with the net amount, not the total: a bill of 100 with a fee of 2 and no
        // currency data counts as fully refunded at 100.
        refundNote = net == refunded ? S::refund_money_all()
                                     : S::refund_money_prefix() + space + plain(refunded, sign);
        hasReal = true;
    }

    double reimbursed = 0;
    QString reimburseNote;
    if (bill.hasBaoxiaoedCompat()) {
        reimbursed = bill.getBaoXiaoedMoneyCompat();
        reimburseNote = net == reimbursed ? S::baoxiao_money_all()
                                          : S::baoxiao_money_prefix() + space + plain(reimbursed, sign)
                + QStringLiteral("/") + plain(net, sign);
        hasReal = true;
    }

    double real = net;
    int displayType = type;
    // The type for a negative rest: income turns into spend, and any other type into income.
    const int turned = type == Bill::Income ? Bill::Spend : Bill::Income;
    if (refunded > 0 && reimbursed > 0) {
        // For a spend of 100 with 70 refunded and 50 reimbursed the rest is -20, shown as 20 of
        // income.
        real = Decimal::sub(Decimal::sub(net, refunded), reimbursed);
        if (real < 0) {
            real = std::abs(real);
            displayType = turned;
        }
    } else if (refunded > 0) {
        real = Decimal::sub(net, refunded);
        if (real < 0) {
            real = std::abs(real);
            displayType = turned;
        }
    } else if (reimbursed > 0) {
        real = Decimal::sub(net, reimbursed);
        // With a reimbursement alone the sign of the rest picks the type, whatever the bill's own
        // was: 100 less 80 shows 20 as spend, 100 less 120 shows 20 as income. A rest of exactly
        // zero keeps the bill's type.
        if (real > 0) {
            displayType = Bill::Spend;
        } else if (real < 0) {
            real = std::abs(real);
            displayType = Bill::Income;
        }
    }

    BillMoneyItems items;
    // Taken from the rest, not from the shown amount below: a plain transfer of 100 with a fee of
    // 2 reads 100 here, while realMoney is 102.
    items.realMoneyPlainStr = plain(real, sign);
    // A plain transfer or repayment shows what left the account.
    const double shown = (type == Bill::Transfer || type == Bill::CreditRepay) && !curr ? total : real;
    items.totalMoney = total;
    items.totalMoneyStr = signed_(total, type, sign);
    items.moneyType = displayType;
    items.realMoney = shown;
    items.realMoneyStr = signed_(shown, displayType, sign);
    items.currencyHint = hint;
    for (const QString *note : { &refundNote, &reimburseNote, &feeNote }) {
        if (!note->isEmpty())
            items.extraTexts.push_back(*note);
    }
    if (withReal && hasReal) {
        QString label;
        switch (type) {
        case Bill::Spend:
        case Bill::Baoxiao:
        case Bill::Income:
            // The display type decides, not the bill's own, so a spend refunded beyond its amount
            // gets the income label.
            label = displayType != Bill::Income ? S::spend_real() : S::income_real();
            break;
        case Bill::Transfer:
        case Bill::CreditRepay:
            label = fee > 0 ? S::transfer_in_real() : S::transfer_out_real();
            break;
        default:
            break;
        }
        items.extraTexts.push_back(label + space + plain(real, sign));
    }
    return items;
}
