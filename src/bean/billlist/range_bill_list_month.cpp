#include "bean/billlist/range_bill_list_month.h"

#include "common/records/record_services.h"
#include "utils/date_utils.h"

QString accountListCurrency(const Asset &asset)
{
    return asset.currency ? *asset.currency : recordBaseCurrency();
}

RangeBillListMonth::RangeBillListMonth(const std::optional<Asset> &asset, bool loadTagStat)
    : AbsRangeBillList(
        asset, asset ? std::optional<QString>(accountListCurrency(*asset)) : std::nullopt, loadTagStat)
{
}

bool RangeBillListMonth::isSameGroup(qint64 time, std::optional<qint64> previous)
{
    return previous && _month.same(time, *previous);
}

std::unique_ptr<BillGroupMonth> RangeBillListMonth::buildNewGroup(const Bill &bill)
{
    return std::make_unique<BillGroupMonth>(bill.time, currency);
}
