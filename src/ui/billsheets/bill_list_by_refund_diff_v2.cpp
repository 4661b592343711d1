/*
 * A bill-list sheet with the plain base title, whose bills come from the shared rules by the query
 * alone.
 */
#include "ui/billsheets/bill_list_by_refund_diff_v2.h"

BillListByRefundDiffV2::BillListByRefundDiffV2(BillListFilterOptions options, QWidget *parent)
    : BillListSheetV2(
        std::move(options),
        [] {
            Look l;
            l.countedHeader = false;
            return l;
        }(),
        parent)
{
}

QCoro::Task<Result<QList<Bill>>> BillListByRefundDiffV2::load()
{
    co_return co_await BillListSheetRules::loadRefundDiff(query());
}

// Goes past BillListSheetV2::paintItem(), so the row background, rounded corners and divider
// choice made there do not apply.
void BillListByRefundDiffV2::paintItem(QPainter &p, const QRect &rect, int index) const
{
    // The plain bill row of every list.
    AbsBillListByFilterSheet::paintItem(p, rect, index);
}
