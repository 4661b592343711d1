#include "bean/billlist/range_bill_list_single_group.h"

#include "bean/billlist/range_bill_list_month.h"

RangeBillListSingleGroup::RangeBillListSingleGroup(const std::optional<Asset> &asset)
    : AbsRangeBillList(
        asset, asset ? std::optional<QString>(accountListCurrency(*asset)) : std::nullopt, false)
{
}

void RangeBillListSingleGroup::reset()
{
    AbsRangeBillList::reset();
    firstGroupBuilt = false;
}

bool RangeBillListSingleGroup::isSameGroup(qint64, std::optional<qint64>)
{
    if (firstGroupBuilt)
        return true;
    firstGroupBuilt = true;
    return false;
}
