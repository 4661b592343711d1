#include "bean/billlist/range_bill_list_day.h"


bool RangeBillListDay::isSameGroup(const Bill &bill, const Bill *previous)
{
    return previous && _day.same(bill.time, previous->time);
}

std::unique_ptr<BillGroupDay> RangeBillListDay::buildNewGroup(const Bill &bill)
{
    return std::make_unique<BillGroupDay>(bill.time, showYear);
}
