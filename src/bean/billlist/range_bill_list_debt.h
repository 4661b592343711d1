#pragma once

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_groups.h"

// Every bill of a debt or loan account in one group.
class RangeBillListDebt : public AbsRangeBillList<BillGroupDebt> {
public:
    explicit RangeBillListDebt(const Asset &asset);

protected:
    bool isSameGroup(qint64, std::optional<qint64> previous) override { return previous.has_value(); }
    std::unique_ptr<BillGroupDebt> buildNewGroup(const Bill &) override
    {
        return std::make_unique<BillGroupDebt>();
    }
};
