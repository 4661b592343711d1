/*
 * A bill-list sheet for one bill type in the default look; the type and the choice to drop bills
 * not counted go straight into the read.
 */
#include "ui/billsheets/bill_list_by_type_sheet_v2.h"

BillListByTypeSheetV2::BillListByTypeSheetV2(
    BillListFilterOptions options, int billType, bool excludeNotCount, QWidget *parent)
    : BillListSheetV2(std::move(options), Look {}, parent)
    , _billType(billType)
    , _excludeNotCount(excludeNotCount)
{
}

QCoro::Task<Result<QList<Bill>>> BillListByTypeSheetV2::load()
{
    co_return co_await BillListSheetRules::loadByType(query(), _billType, _excludeNotCount);
}
