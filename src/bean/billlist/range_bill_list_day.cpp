#include "bean/billlist/range_bill_list_day.h"

bool RangeBillListDay::isSameGroup(qint64 time, std::optional<qint64> previous)
{
    return previous && _day.same(time, *previous);
}

std::unique_ptr<BillGroupDay> RangeBillListDay::buildNewGroup(const Bill &bill)
{
    return std::make_unique<BillGroupDay>(bill.time, showYear);
}

QString RangeBillListDay::groupPosKey(qint64 time)
{
    // The walk asks for this day next, when it compares the following bill.
    if (!_day.contains(time) && !_day.cover(time))
        return billDayKey(time);
    return billDayKey(_day.first());
}
