#pragma once

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_groups.h"

// All bills in one group (the bills of a repeat task, an instalment plan,
// or one account in a narrow sheet).
class RangeBillListSingleGroup : public AbsRangeBillList<BillGroupSingle> {
public:
    explicit RangeBillListSingleGroup(const std::optional<Asset> &asset = std::nullopt);

    bool firstGroupBuilt = false; // lives for one rebuild

    void reset() override;

protected:
    bool isSameGroup(qint64 time, std::optional<qint64> previous) override;
    std::unique_ptr<BillGroupSingle> buildNewGroup(const Bill &) override
    {
        return std::make_unique<BillGroupSingle>();
    }
};
