#pragma once

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_groups.h"

// Bills grouped by local day.
class RangeBillListDay : public AbsRangeBillList<BillGroupDay> {
public:
    explicit RangeBillListDay(bool showYear, bool loadTagStat = false)
        : AbsRangeBillList(std::nullopt, std::nullopt, loadTagStat)
        , showYear(showYear)
    {
    }

    const bool showYear; // fixed when the list is made

protected:
    bool isSameGroup(const Bill &bill, const Bill *previous) override;
    std::unique_ptr<BillGroupDay> buildNewGroup(const Bill &bill) override;
};
