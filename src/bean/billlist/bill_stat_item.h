#pragma once

#include "bean/billlist/stat_set.h"

#include <QString>
#include <optional>

class Bill;

// A bill's statistics item as a list walks it: the parts of a StatSet that
// BillStatItem sets, without the counts, which the sets it is added to make
// again from the amounts. Adders keep StatSet's conditions on the amount.
struct BillFigures {
    double pureSpend = 0;
    double pureIncome = 0;
    double refundIncome = 0;
    double refundSpend = 0;
    double transfer = 0;
    double creditHuanKuan = 0;
    double totalBaoXiao = 0;
    double baoxiaoWithRefund = 0;
    double hasBaoXiao = 0;
    double baoxiaoSpend = 0;
    double baoxiaoIncome = 0;
    double notBaoXiao = 0;
    double refund = 0;
    double edBaoxiao = 0;
    double transferFee = 0;
    double coupon = 0;
    double totalFlagBoth = 0;
    double totalFlagNotBudget = 0;
    double totalFlagNotCount = 0;
    qint64 imageCount = 0;

    // Whatever the sign (StatSet counts those above 0).
    void addPureSpend(double v) { pureSpend += v; }
    void addTransfer(double v) { transfer += v; }
    void addCreditHuanKuan(double v) { creditHuanKuan += v; }
    void addRefund(double v) { refund += v; }
    void addTransferFee(double v) { transferFee += v; }
    void addBaoxiaoWithRefund(double v) { baoxiaoWithRefund += v; }
    void addHasBaoXiao(double v) { hasBaoXiao += v; }
    void addEDBaoxiao(double v) { edBaoxiao += v; }
    void addCoupon(double v) { coupon += v; }
    void addTotalFlagBoth(double v) { totalFlagBoth += v; }
    void addTotalFlagNotBudget(double v) { totalFlagNotBudget += v; }
    void addTotalFlagNotCount(double v) { totalFlagNotCount += v; }
    void addImageCount(qint64 n) { imageCount += n; }
    // Only amounts above 0 (NaN fails this test too).
    void addPureIncome(double v) { addIf(pureIncome, v, v > 0); }
    void addRefundIncome(double v) { addIf(refundIncome, v, v > 0); }
    void addRefundSpend(double v) { addIf(refundSpend, v, v > 0); }
    void addBaoxiaoSpend(double v) { addIf(baoxiaoSpend, v, v > 0); }
    void addBaoxiaoIncome(double v) { addIf(baoxiaoIncome, v, v > 0); }
    // Only amounts of 0 or more.
    void addTotalBaoXiao(double v) { addIf(totalBaoXiao, v, v >= 0); }
    void addNotBaoXiao(double v) { addIf(notBaoXiao, v, v >= 0); }

    // The item as a StatSet, for the sets that take a whole item.
    StatSet toStatSet() const;

private:
    static void addIf(double &field, double v, bool add)
    {
        if (add)
            field += v;
    }
};

// One bill's amounts split into the parts of a StatSet, in one statistics
// currency, after refunds and flags.
class BillStatItem {
public:
    explicit BillStatItem(int type)
        : type(type)
    {
    }

    int type;
    StatSet statSet;

    static BillStatItem fromBill(
        const Bill &bill, const std::optional<QString> &convertCurrency = std::nullopt);
    // In budget mode the "not in budget" flag decides whether the bill
    // counts; otherwise the "not counted" flag does.
    static BillStatItem fromBill2(
        const Bill &bill, bool budgetMode, const std::optional<QString> &convertCurrency = std::nullopt);
    // The same split into a set of either kind (StatSet or BillFigures),
    // which starts empty.
    template<typename Set>
    static void split(Set &set, const Bill &bill, bool budgetMode, const std::optional<QString> &currency);
};
