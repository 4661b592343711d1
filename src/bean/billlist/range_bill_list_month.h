#pragma once

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_groups.h"

// The currency of an account's lists: its own, else the base currency.
QString accountListCurrency(const Asset &asset);

// Bills grouped by local month; with an account, in its currency.
class RangeBillListMonth : public AbsRangeBillList<BillGroupMonth> {
public:
    explicit RangeBillListMonth(const std::optional<Asset> &asset, bool loadTagStat = false);

protected:
    bool isSameGroup(const Bill &bill, const Bill *previous) override;
    std::unique_ptr<BillGroupMonth> buildNewGroup(const Bill &bill) override;
};
