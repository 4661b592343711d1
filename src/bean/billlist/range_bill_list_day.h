#pragma once

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_groups.h"
#include "bean/billlist/local_span_cache.h"

// Bills grouped by local day.
class RangeBillListDay : public AbsRangeBillList<BillGroupDay> {
public:
    explicit RangeBillListDay(bool showYear, bool loadTagStat = false)
        : AbsRangeBillList(std::nullopt, std::nullopt, loadTagStat)
        , showYear(showYear)
    {
    }

    const bool showYear; // fixed when the list is made

    void reset() override
    {
        AbsRangeBillList::reset();
        _day.startWalk(); // the zone may have changed since
    }

protected:
    bool isSameGroup(qint64 time, std::optional<qint64> previous) override;
    std::unique_ptr<BillGroupDay> buildNewGroup(const Bill &bill) override;
    QString groupPosKey(qint64 time) override;

private:
    LocalSpanCache _day { LocalSpanCache::Unit::day };
};
