#pragma once

#include <QString>
#include <QtGlobal>

// The one accumulator of bill amounts. Adders never round; the derived
// totals cut to 2 decimals after each addition.
class StatSet {
public:
    double incomeIn = 0;
    double baoxiaoIn = 0;
    double refundIn = 0;
    double transferIn = 0;
    double creditHuanKuanIn = 0;
    double zhaiwuShouKuanIn = 0;
    double zhaiwuLixiInflow = 0;
    double pureIncome = 0;
    double baoxiaoIncome = 0;
    double refundIncome = 0;
    double refundSpend = 0;
    double zhaiwuDebtIn = 0;
    double zhaiwuLixiIncome = 0;
    double spendOut = 0;
    double baoxiaoOut = 0;
    double transferOut = 0;
    double transferFeeOut = 0;
    double creditHuanKuanOut = 0;
    double zhaiwuLoanOut = 0;
    double zhaiwuHuanKuanOut = 0;
    double zhaiwuLixiOutflow = 0;
    double pureSpend = 0;
    double baoxiaoSpend = 0;
    double transferFee = 0;
    double zhaiwuLixiSpend = 0;
    double totalBaoXiao = 0;
    double notBaoXiao = 0;
    double hasBaoXiao = 0;
    double baoxiaoWithRefund = 0;
    double transfer = 0;
    qint64 transferCount = 0;
    double creditHuanKuan = 0;
    qint64 creditHuanKuanCount = 0;
    qint64 spendCount = 0;
    qint64 incomeCount = 0;
    qint64 totalBaoXiaoCount = 0;
    qint64 notBaoXiaoCount = 0;
    double coupon = 0;
    double edBaoxiao = 0;
    double refund = 0;
    qint64 refundCount = 0;
    double totalFlagBoth = 0;
    double totalFlagNotBudget = 0;
    double totalFlagNotCount = 0;
    qint64 imageCount = 0;

    // Whatever the sign, no count.
    void addIncomeIn(double v) { incomeIn += v; }
    void addBaoxiaoIn(double v) { baoxiaoIn += v; }
    void addRefundIn(double v) { refundIn += v; }
    void addTransferIn(double v) { transferIn += v; }
    void addCreditHuanKuanIn(double v) { creditHuanKuanIn += v; }
    void addZhaiwuShouKuanIn(double v) { zhaiwuShouKuanIn += v; }
    void addZhaiwuLixiInflow(double v) { zhaiwuLixiInflow += v; }
    void addZhaiwuDebtIn(double v) { zhaiwuDebtIn += v; }
    void addSpendOut(double v) { spendOut += v; }
    void addBaoxiaoOut(double v) { baoxiaoOut += v; }
    void addTransferOut(double v) { transferOut += v; }
    void addTransferFeeOut(double v) { transferFeeOut += v; }
    void addCreditHuanKuanOut(double v) { creditHuanKuanOut += v; }
    void addZhaiwuLoanOut(double v) { zhaiwuLoanOut += v; }
    void addZhaiwuHuanKuanOut(double v) { zhaiwuHuanKuanOut += v; }
    void addZhaiwuLixiOutflow(double v) { zhaiwuLixiOutflow += v; }
    void addHasBaoXiao(double v) { hasBaoXiao += v; }
    void addBaoxiaoWithRefund(double v) { baoxiaoWithRefund += v; }
    void addCoupon(double v) { coupon += v; }
    void addEDBaoxiao(double v) { edBaoxiao += v; }
    void addTotalFlagBoth(double v) { totalFlagBoth += v; }
    void addTotalFlagNotBudget(double v) { totalFlagNotBudget += v; }
    void addTotalFlagNotCount(double v) { totalFlagNotCount += v; }
    void addImageCount(qint64 n) { imageCount += n; }

    // Whatever the sign; counted only when above 0.
    void addPureSpend(double v) { addCounted(pureSpend, spendCount, v); }
    void addTransferFee(double v) { addCounted(transferFee, spendCount, v); }
    void addTransfer(double v) { addCounted(transfer, transferCount, v); }
    void addCreditHuanKuan(double v) { addCounted(creditHuanKuan, creditHuanKuanCount, v); }
    void addRefund(double v) { addCounted(refund, refundCount, v); }

    // Only amounts above 0.
    void addPureIncome(double v) { addPositive(pureIncome, incomeCount, v); }
    void addBaoxiaoIncome(double v) { addPositive(baoxiaoIncome, incomeCount, v); }
    void addRefundIncome(double v) { addPositive(refundIncome, incomeCount, v); }
    void addZhaiwuLixiIncome(double v) { addPositive(zhaiwuLixiIncome, incomeCount, v); }
    void addRefundSpend(double v) { addPositive(refundSpend, spendCount, v); }
    void addBaoxiaoSpend(double v) { addPositive(baoxiaoSpend, spendCount, v); }
    void addZhaiwuLixiSpend(double v) { addPositive(zhaiwuLixiSpend, spendCount, v); }

    // Only amounts of 0 or more (a fully refunded reimbursable bill still counts).
    void addTotalBaoXiao(double v) { addNonNegative(totalBaoXiao, totalBaoXiaoCount, v); }
    void addNotBaoXiao(double v) { addNonNegative(notBaoXiao, notBaoXiaoCount, v); }

    void setFlag(double both, double notBudget, double notCount);

    // Adds every part of another set through its adder, so counts are made
    // again from the parts rather than copied.
    void copy(const StatSet &other);

    double totalSpend() const;
    double totalIncome() const;
    double jieYu() const;
    double totalFlagCount() const;

    // Diagnostics only.
    QString toString() const;

private:
    static void addCounted(double &field, qint64 &count, double v)
    {
        field += v;
        if (v > 0)
            ++count;
    }
    static void addPositive(double &field, qint64 &count, double v)
    {
        if (v > 0) { // NaN fails this test too
            field += v;
            ++count;
        }
    }
    static void addNonNegative(double &field, qint64 &count, double v)
    {
        if (v >= 0) {
            field += v;
            ++count;
        }
    }
};
