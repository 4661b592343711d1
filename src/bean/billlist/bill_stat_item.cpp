#include "bean/billlist/bill_stat_item.h"

#include "common/money/decimal.h"
#include "common/records/bill.h"

#include <cmath>

BillStatItem BillStatItem::fromBill(const Bill &bill, const std::optional<QString> &convertCurrency)
{
    return fromBill2(bill, false, convertCurrency);
}

BillStatItem BillStatItem::fromBill2(
    const Bill &bill, bool budgetMode, const std::optional<QString> &currency)
{
    BillStatItem item(bill.type);
    StatSet &s = item.statSet;

    double a = bill.getMoneyInBase(currency);
    const double refunds = bill.getTotalRefundMoneyStat(currency);
    const double fee = bill.getTransFeeStat(currency);
    const bool notCount = bill.isNotCount();
    const bool notBudget = bill.isNotBudget();
    const bool counted = budgetMode ? !notBudget : !notCount;

    // Refunds beyond the amount turn into the opposite side's excess.
    const auto netOfRefunds = [&](double amount, void (StatSet::*addExcess)(double)) {
        if (refunds <= 0)
            return amount;
        const double net = Decimal::sub(amount, refunds);
        if (net > 0)
            return net;
        if (counted)
            (s.*addExcess)(std::fabs(net));
        return 0.0;
    };

    switch (bill.type) {
    case Bill::Spend:
    case Bill::InterestExpense:
        a = netOfRefunds(a, &StatSet::addRefundIncome);
        if (counted)
            s.addPureSpend(a);
        break;
    case Bill::Income:
    case Bill::InterestIncome:
        a = netOfRefunds(a, &StatSet::addRefundSpend);
        if (counted)
            s.addPureIncome(a);
        break;
    case Bill::Transfer:
        s.addTransfer(a);
        a = 0;
        break;
    case Bill::CreditRepay:
        s.addCreditHuanKuan(a);
        a = 0;
        break;
    case Bill::Baoxiao: {
        const double n = netOfRefunds(a, &StatSet::addRefundIncome);
        s.addTotalBaoXiao(n);
        s.addBaoxiaoWithRefund(a);
        if (bill.hasBaoxiaoedCompat()) {
            const double got = bill.getBaoXiaoedMoneyStat(currency);
            s.addHasBaoXiao(got);
            a = Decimal::sub(n, got);
            if (a > 0) {
                if (counted)
                    s.addBaoxiaoSpend(a);
            } else {
                if (counted)
                    s.addBaoxiaoIncome(std::fabs(a));
                a = std::fabs(a);
            }
        } else {
            s.addNotBaoXiao(n);
            a = 0;
        }
        break;
    }
    case Bill::Refund:
        s.addRefund(a);
        a = 0;
        break;
    case Bill::BaoxiaoRecord:
        s.addEDBaoxiao(a);
        a = 0;
        break;
    default:
        a = 0;
        break;
    }

    if (counted) {
        if (fee > 0)
            s.addTransferFee(fee);
        else if (fee < 0)
            s.addCoupon(std::fabs(fee));
    }
    s.addImageCount(bill.images ? bill.images->size() : 0);

    if (a != 0) {
        if (notBudget && notCount)
            s.addTotalFlagBoth(a);
        else if (notBudget)
            s.addTotalFlagNotBudget(a);
        else if (notCount)
            s.addTotalFlagNotCount(a);
    }
    return item;
}
