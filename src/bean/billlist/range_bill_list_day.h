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

    void reset() override
    {
        AbsRangeBillList::reset();
        _dayStart = _dayEnd = 0; // the zone may have changed since
    }

protected:
    bool isSameGroup(const Bill &bill, const Bill *previous) override;
    std::unique_ptr<BillGroupDay> buildNewGroup(const Bill &bill) override;

private:
    // Bounds [start, end) of the last local day looked up: most bills fall
    // on the day of the bill before them, and a local-time lookup is slow.
    qint64 _dayStart = 0;
    qint64 _dayEnd = 0;
    bool inCachedDay(qint64 time) const { return _dayEnd > _dayStart && time >= _dayStart && time < _dayEnd; }
};
