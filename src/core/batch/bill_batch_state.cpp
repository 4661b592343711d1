/*
 * Builds new selection states whose keys match their bills one to one, and counts the selected
 * bills from those keys.
 */
#include "core/batch/bill_batch_state.h"

#include <algorithm>

BillBatchState BillBatchState::copyWith(QList<Bill> bills, std::optional<bool> isSelectionMode) const
{
    BillBatchState s;
    s._isSelectionMode = isSelectionMode.value_or(_isSelectionMode);
    s._billKeys.reserve(bills.size());
    for (const Bill &b : bills)
        s._billKeys << getBillBatchKey(b);
    // The move must follow the key loop, which still reads the list.
    s._bills = std::move(bills);
    return s;
}

int BillBatchState::selectedCount() const
{
    return int(std::count_if(_billKeys.cbegin(), _billKeys.cend(),
        [](const BillBatchKey &k) { return k.type != Bill::BaoxiaoPack; }));
}
