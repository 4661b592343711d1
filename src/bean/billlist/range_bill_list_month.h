#pragma once

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_groups.h"
#include "bean/billlist/local_span_cache.h"

// The currency of an account's lists: its own, else the base currency.
QString accountListCurrency(const Asset &asset);

// Bills grouped by local month; with an account, in its currency.
class RangeBillListMonth : public AbsRangeBillList<BillGroupMonth> {
public:
    explicit RangeBillListMonth(const std::optional<Asset> &asset, bool loadTagStat = false);

    void reset() override
    {
        AbsRangeBillList::reset();
        _month.startWalk(); // the zone may have changed since
    }

protected:
    bool isSameGroup(qint64 time, std::optional<qint64> previous) override;
    std::unique_ptr<BillGroupMonth> buildNewGroup(const Bill &bill) override;

private:
    LocalSpanCache _month { LocalSpanCache::Unit::month };
};
