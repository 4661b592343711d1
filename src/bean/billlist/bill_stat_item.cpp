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
    split(item.statSet, bill, budgetMode, currency);
    return item;
}

StatSet BillFigures::toStatSet() const
{
    StatSet s;
    s.pureSpend = pureSpend;
    s.pureIncome = pureIncome;
    s.refundIncome = refundIncome;
    s.refundSpend = refundSpend;
    s.transfer = transfer;
    s.creditHuanKuan = creditHuanKuan;
    s.totalBaoXiao = totalBaoXiao;
    s.baoxiaoWithRefund = baoxiaoWithRefund;
    s.hasBaoXiao = hasBaoXiao;
    s.baoxiaoSpend = baoxiaoSpend;
    s.baoxiaoIncome = baoxiaoIncome;
    s.notBaoXiao = notBaoXiao;
    s.refund = refund;
    s.edBaoxiao = edBaoxiao;
    s.transferFee = transferFee;
    s.coupon = coupon;
    s.totalFlagBoth = totalFlagBoth;
    s.totalFlagNotBudget = totalFlagNotBudget;
    s.totalFlagNotCount = totalFlagNotCount;
    s.imageCount = imageCount;
    return s;
}

template<typename Set>
void BillStatItem::split(Set &s, const Bill &bill, bool budgetMode, const std::optional<QString> &currency)
{

    double a = bill.getMoneyInBase(currency);
    const double refunds = bill.getTotalRefundMoneyStat(currency);
    const double fee = bill.getTransFeeStat(currency);
    const bool notCount = bill.isNotCount();
    const bool notBudget = bill.isNotBudget();
    const bool counted = budgetMode ? !notBudget : !notCount;

    // Refunds beyond the amount turn into the opposite side's excess.
    const auto netOfRefunds = [&](double amount, void (Set::*addExcess)(double)) {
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
        a = netOfRefunds(a, &Set::addRefundIncome);
        if (counted)
            s.addPureSpend(a);
        break;
    case Bill::Income:
    case Bill::InterestIncome:
        a = netOfRefunds(a, &Set::addRefundSpend);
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
        const double n = netOfRefunds(a, &Set::addRefundIncome);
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
}

template void BillStatItem::split<StatSet>(StatSet &, const Bill &, bool, const std::optional<QString> &);
template void BillStatItem::split<BillFigures>(
    BillFigures &, const Bill &, bool, const std::optional<QString> &);
