/*
 * Pure functions over the values passed in, with no shared state. One pair turns a StatSet into
 * in/out totals and then into labelled lines, where the totals decide which sections appear; the
 * other pair decides whether a bill concerns an account and whether an edited account needs its
 * bills reloaded.
 */
#include "ui/asset/detail/asset_detail_rules.h"

#include "common/money/decimal.h"
#include "generated/l10n/s.h"

#include <initializer_list>

namespace {
double assetDetailSum(std::initializer_list<double> parts)
{
    double sum = 0;
    // Each step goes through Decimal::add because plain double addition drifts: 0.1 + 0.2 gives
    // 0.30000000000000004.
    for (double v : parts)
        sum = Decimal::add(sum, v);
    return sum;
}
} // namespace

InOutTotals inOutTotals(const StatSet &s)
{
    return { assetDetailSum({ s.incomeIn, s.baoxiaoIn, s.refundIn, s.transferIn, s.creditHuanKuanIn,
                 s.zhaiwuDebtIn, s.zhaiwuShouKuanIn, s.zhaiwuLixiInflow }),
        assetDetailSum({ s.spendOut, s.baoxiaoOut, s.transferOut, s.transferFeeOut, s.creditHuanKuanOut,
            s.zhaiwuLoanOut, s.zhaiwuHuanKuanOut, s.zhaiwuLixiOutflow }) };
}

QList<InOutLine> inOutBreakdown(const StatSet &s)
{
    // The unlabelled entry is there even when both totals are zero, so the result is never empty;
    // a second one separates the sections when both exist.
    QList<InOutLine> lines { InOutLine { QString(), 0, true } };
    const auto add = [&lines](const QString &label, double amount) {
        if (amount > 0)
            lines << InOutLine { label, amount, false };
    };
    const InOutTotals totals = inOutTotals(s);
    if (totals.inflow > 0) {
        add(S::income(), s.incomeIn);
        add(S::baoxiao_inflow(), s.baoxiaoIn);
        add(S::refund_inflow(), s.refundIn);
        add(S::transfer_in(), s.transferIn);
        add(S::credit_huankuan_in(), s.creditHuanKuanIn);
        add(S::zhaiwu_debt(), s.zhaiwuDebtIn);
        add(S::zhaiwu_shoukuan(), s.zhaiwuShouKuanIn);
        add(S::zhaiwu_lixi_income(), s.zhaiwuLixiIncome);
        if (totals.outflow > 0)
            lines << InOutLine { QString(), 0, true };
    }
    if (totals.outflow > 0) {
        add(S::baoxiao(), s.baoxiaoOut);
        // With spendOut 100 and pureSpend 80, both lines appear. They overlap, so the listed
        // amounts can't be summed to get the outflow total.
        if (s.spendOut != s.pureSpend) {
            add(S::spend_with_refund(), s.spendOut);
            add(S::spend_real(), s.pureSpend);
        } else {
            add(S::spend(), s.spendOut);
        }
        add(S::transfer_out(), s.transferOut);
        add(S::credit_huankuan_out(), s.creditHuanKuanOut);
        add(S::fee(), s.transferFeeOut);
        add(S::zhaiwu_loan(), s.zhaiwuLoanOut);
        add(S::zhaiwu_huankuan(), s.zhaiwuHuanKuanOut);
        add(S::zhaiwu_lixi_outcome(), s.zhaiwuLixiSpend);
    }
    return lines;
}

bool billTouchesAsset(const Bill &bill, qint64 assetId)
{
    // A bill with fromid 3 and targetid 7 matches both accounts.
    return bill.assetid == assetId || bill.fromid == assetId || bill.targetid == assetId;
}

bool shouldReloadBillsForAsset(const Asset &before, const Asset &after)
{
    // The -1 default makes gaining credit info with statedate 0 count as a change.
    const int dayBefore = before.creditInfo ? before.creditInfo->statedate : -1;
    const int dayAfter = after.creditInfo ? after.creditInfo->statedate : -1;
    const int inBefore = before.creditInfo ? before.creditInfo->statein : 0;
    const int inAfter = after.creditInfo ? after.creditInfo->statein : 0;
    return before.name != after.name || dayBefore != dayAfter || inBefore != inAfter;
}
