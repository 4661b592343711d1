#pragma once

#include "bean/billlist/stat_set.h"

#include <string>
#include <utility>
#include <vector>

// Every part of a StatSet by name, so a test can compare whole sets and
// name the parts that differ.
inline std::string statSetDiff(const StatSet &got, const StatSet &want)
{
#define DV_PART(f)                                                                                           \
    {                                                                                                        \
#f, got.f == want.f, std::to_string(got.f), std::to_string(want.f)                                   \
    }
    struct Part {
        const char *name;
        bool same;
        std::string got, want;
    };
    const std::vector<Part> parts = { DV_PART(incomeIn), DV_PART(baoxiaoIn), DV_PART(refundIn),
        DV_PART(transferIn), DV_PART(creditHuanKuanIn), DV_PART(zhaiwuShouKuanIn), DV_PART(zhaiwuLixiInflow),
        DV_PART(pureIncome), DV_PART(baoxiaoIncome), DV_PART(refundIncome), DV_PART(refundSpend),
        DV_PART(zhaiwuDebtIn), DV_PART(zhaiwuLixiIncome), DV_PART(spendOut), DV_PART(baoxiaoOut),
        DV_PART(transferOut), DV_PART(transferFeeOut), DV_PART(creditHuanKuanOut), DV_PART(zhaiwuLoanOut),
        DV_PART(zhaiwuHuanKuanOut), DV_PART(zhaiwuLixiOutflow), DV_PART(pureSpend), DV_PART(baoxiaoSpend),
        DV_PART(transferFee), DV_PART(zhaiwuLixiSpend), DV_PART(totalBaoXiao), DV_PART(notBaoXiao),
        DV_PART(hasBaoXiao), DV_PART(baoxiaoWithRefund), DV_PART(transfer), DV_PART(transferCount),
        DV_PART(creditHuanKuan), DV_PART(creditHuanKuanCount), DV_PART(spendCount), DV_PART(incomeCount),
        DV_PART(totalBaoXiaoCount), DV_PART(notBaoXiaoCount), DV_PART(coupon), DV_PART(edBaoxiao),
        DV_PART(refund), DV_PART(refundCount), DV_PART(totalFlagBoth), DV_PART(totalFlagNotBudget),
        DV_PART(totalFlagNotCount), DV_PART(imageCount) };
#undef DV_PART
    std::string out;
    for (const Part &p : parts)
        if (!p.same)
            out += std::string(p.name) + ": got " + p.got + ", want " + p.want + "\n";
    return out;
}
