/*
 * Fills the balance part of a save request: the change per account, the accounts to touch and a
 * card's repayment time.
 */
#include "core/bill/bill_balance_plan.h"

#include "core/asset/asset_data_helper.h"

void BillBalancePlan::fill(BillSaveRequest &request, const std::optional<Bill> &before, bool newRepayment)
{
    const Bill &after = request.bill;
    const bool transfer = isTransferType(after.type);
    request.changes = AssetDataHelper::entryEdit(before, after);
    // Emptied first, like lastPayTime below, so that filling the same request again carries
    // nothing over.
    request.touched.clear();
    if (transfer) {
        // Every account of a transfer is stored and announced, changed or not.
        for (const AccountAmount &c : request.changes)
            request.touched << c.assetId;
    }
    request.lastPayTime.reset();
    if (newRepayment && after.type == Bill::CreditRepay && after.targetid > 0)
        request.lastPayTime = BillSaveRequest::PayTime { after.targetid, after.time };
}
