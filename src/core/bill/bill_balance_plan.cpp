#include "core/bill/bill_balance_plan.h"

#include "common/money/decimal.h"

namespace {
void addTo(std::vector<AccountAmount> &changes, qint64 id, double amount)
{
    if (id < 1)
        return;
    for (AccountAmount &c : changes) {
        if (c.assetId == id) {
            c.amount = Decimal::add(c.amount, amount);
            return;
        }
    }
    changes.push_back({ id, amount });
}
} // namespace

void BillBalancePlan::fill(BillSaveRequest &request, const std::optional<Bill> &before, bool newRepayment)
{
    const Bill &after = request.bill;
    const bool transfer = isTransferType(after.type);
    std::vector<AccountAmount> changes;
    auto applyNew = [&] {
        for (const AccountAmount &e : AssetDataHelper::entryEffect(after))
            addTo(changes, e.assetId, e.amount);
    };
    auto revertOld = [&] {
        if (!before)
            return;
        for (const AccountAmount &e : AssetDataHelper::entryEffect(*before))
            addTo(changes, e.assetId, Decimal::sub(0, e.amount));
    };
    // Announcement order: a transfer names its new accounts first, a single
    // account bill its old account first.
    if (transfer) {
        applyNew();
        revertOld();
    } else {
        revertOld();
        applyNew();
    }
    request.changes = std::move(changes);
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
