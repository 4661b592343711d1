/*
 * A bill-list sheet that reads by the query alone and adds only the sort switch to the default
 * look.
 */
#include "ui/billsheets/bill_list_by_date_v2.h"

BillListByDateV2::BillListByDateV2(BillListFilterOptions options, QWidget *parent)
    : BillListSheetV2(
        std::move(options),
        [] {
            Look l;
            l.sortSwitch = true;
            return l;
        }(),
        parent)
{
}

QCoro::Task<Result<QList<Bill>>> BillListByDateV2::load()
{
    co_return co_await BillListSheetRules::loadByDate(query());
}
