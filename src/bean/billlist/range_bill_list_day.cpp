#include "bean/billlist/range_bill_list_day.h"

#include "utils/date_utils.h"
#include "utils/local_date.h"

bool RangeBillListDay::isSameGroup(const Bill &bill, const Bill *previous)
{
    if (!previous)
        return false;
    if (!inCachedDay(previous->time)) {
        const QDate d = fromSeconds(previous->time).date();
        const QDate next = d.addDays(1);
        _dayStart = localSeconds(d.year(), d.month(), d.day());
        _dayEnd = localSeconds(next.year(), next.month(), next.day());
        if (!inCachedDay(previous->time)) // a day without a midnight: ask the calendar
            return isSameDay(bill.time, previous->time);
    }
    return inCachedDay(bill.time);
}

std::unique_ptr<BillGroupDay> RangeBillListDay::buildNewGroup(const Bill &bill)
{
    return std::make_unique<BillGroupDay>(bill.time, showYear);
}
