#include "bean/billlist/stat_set.h"

#include "common/json/json.h"
#include "common/money/decimal.h"

#include <cmath>

void StatSet::setFlag(double both, double notBudget, double notCount)
{
    addTotalFlagBoth(both);
    addTotalFlagNotBudget(notBudget);
    addTotalFlagNotCount(notCount);
}

void StatSet::copy(const StatSet &o)
{
    addPureSpend(o.pureSpend);
    addSpendOut(o.spendOut);
    addPureIncome(o.pureIncome);
    addIncomeIn(o.incomeIn);
    addTotalBaoXiao(o.totalBaoXiao);
    addBaoxiaoSpend(o.baoxiaoSpend);
    addBaoxiaoIncome(o.baoxiaoIncome);
    addBaoxiaoOut(o.baoxiaoOut);
    addBaoxiaoIn(o.baoxiaoIn);
    addBaoxiaoWithRefund(o.baoxiaoWithRefund);
    addEDBaoxiao(o.edBaoxiao);
    addNotBaoXiao(o.notBaoXiao);
    addHasBaoXiao(o.hasBaoXiao);
    addTransfer(o.transfer);
    addTransferIn(o.transferIn);
    addTransferOut(o.transferOut);
    addTransferFee(o.transferFee);
    addTransferFeeOut(o.transferFeeOut);
    addCoupon(o.coupon);
    addCreditHuanKuan(o.creditHuanKuan);
    addCreditHuanKuanIn(o.creditHuanKuanIn);
    addCreditHuanKuanOut(o.creditHuanKuanOut);
    addZhaiwuDebtIn(o.zhaiwuDebtIn);
    addZhaiwuHuanKuanOut(o.zhaiwuHuanKuanOut);
    addZhaiwuShouKuanIn(o.zhaiwuShouKuanIn);
    addZhaiwuLoanOut(o.zhaiwuLoanOut);
    addZhaiwuLixiSpend(o.zhaiwuLixiSpend);
    addZhaiwuLixiIncome(o.zhaiwuLixiIncome);
    addZhaiwuLixiInflow(o.zhaiwuLixiInflow);
    addZhaiwuLixiOutflow(o.zhaiwuLixiOutflow);
    setFlag(o.totalFlagBoth, o.totalFlagNotBudget, o.totalFlagNotCount);
    addRefund(o.refund);
    addRefundIncome(o.refundIncome);
    addRefundSpend(o.refundSpend);
    addRefundIn(o.refundIn);
    addImageCount(o.imageCount);
}

double StatSet::totalSpend() const
{
    return Decimal::addM({ pureSpend, baoxiaoSpend, refundSpend, transferFee, zhaiwuLixiSpend });
}

double StatSet::totalIncome() const
{
    return Decimal::addM({ pureIncome, baoxiaoIncome, refundIncome, zhaiwuLixiIncome });
}

double StatSet::jieYu() const
{
    return Decimal::sub(totalIncome(), totalSpend());
}

double StatSet::totalFlagCount() const
{
    return std::fabs(totalFlagBoth) + std::fabs(totalFlagNotCount);
}

QString StatSet::toString() const
{
    return QStringLiteral("StatSet{spend=%1, income=%2, transfer=%3, creditHuanKuan=%4, totalBaoXiao=%5, "
                          "refund=%6, spendCount=%7, incomeCount=%8}")
        .arg(doubleToText(totalSpend()), doubleToText(totalIncome()), doubleToText(transfer),
            doubleToText(creditHuanKuan), doubleToText(totalBaoXiao), doubleToText(refund),
            QString::number(spendCount), QString::number(incomeCount));
}
