#include "bean/billlist/range_bill_list_debt.h"

#include "bean/billlist/range_bill_list_month.h"

RangeBillListDebt::RangeBillListDebt(const Asset &asset)
    : AbsRangeBillList(asset, accountListCurrency(asset), false)
{
}
