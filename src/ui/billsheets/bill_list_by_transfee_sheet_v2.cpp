/*
 * A bill-list sheet for bills with a fee or with a discount, as _isFee chooses in load(); its
 * header is the plain base title, without count, sort switch or extras.
 */
#include "ui/billsheets/bill_list_by_transfee_sheet_v2.h"

// A fixed text, the same in every interface language.
QString BillListByTransfeeSheetV2::feeTitle()
{
    return QStringLiteral("含手续费账单");
}

QString BillListByTransfeeSheetV2::discountTitle()
{
    return QStringLiteral("含优惠账单");
}

BillListByTransfeeSheetV2::BillListByTransfeeSheetV2(
    BillListFilterOptions options, bool isFee, QWidget *parent)
    : BillListSheetV2(
        std::move(options),
        [] {
            Look l;
            l.countedHeader = false;
            return l;
        }(),
        parent)
    , _isFee(isFee)
{
}

QCoro::Task<Result<QList<Bill>>> BillListByTransfeeSheetV2::load()
{
    co_return co_await BillListSheetRules::loadWithTransfee(query(), _isFee);
}
