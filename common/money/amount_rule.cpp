#include "common/money/amount_rule.h"

#include "common/records/bill.h"

#include <cmath>

namespace AmountRule {

bool inRange(double amount)
{
    return std::isfinite(amount) && std::fabs(amount) <= kMaxAmount;
}

bool inRangeNonNegative(double amount)
{
    return inRange(amount) && amount >= 0;
}

bool billInRange(const Bill &bill)
{
    if (!inRange(bill.money))
        return false;
    if (!bill.extra)
        return true;
    const BillExtra &e = *bill.extra;
    if (!inRange(e.transfee) || !inRange(e.baoxiaov) || (e.refundv && !inRange(*e.refundv)))
        return false;
    if (e.curr && (!inRange(e.curr->srcValue) || !inRange(e.curr->targetValue) || !inRange(e.curr->baseValue)))
        return false;
    for (const std::optional<IdAmounts> *list : { &e.rfds, &e.bxs })
        if (*list)
            for (const auto &item : (*list)->items())
                if (!inRange(item.second))
                    return false;
    return true;
}

} // namespace AmountRule
