/*
 * Holds the current multi-select and changes it by replacement. The operations work on a separate
 * list of bills and pass it to copyWith, which rebuilds the keys; setState then swaps the new
 * state in and emits the signal. A pack and its inner bills enter together and are removed
 * together.
 */
#include "core/batch/bill_batch_notifier.h"

namespace {
// The bill, and after a pack its inner bills.
void appendWithInner(QList<Bill> &list, const Bill &bill)
{
    list << bill;
    if (bill.type == Bill::BaoxiaoPack && bill.packBills)
        list << *bill.packBills;
}
} // namespace

BillBatchNotifier &billBatchProvider()
{
    static BillBatchNotifier notifier;
    return notifier;
}

void BillBatchNotifier::setState(BillBatchState state)
{
    _state = std::move(state);
    emit stateChanged(_state);
}

void BillBatchNotifier::enterSelectionMode(const Bill &bill)
{
    QList<Bill> list;
    appendWithInner(list, bill);
    setState(BillBatchState().copyWith(std::move(list), true));
}

QList<Bill> &BillBatchNotifier::_removeBillByBatchKey(QList<Bill> &bills, const BillBatchKey &key)
{
    // Every entry with an equal key goes, so a row that got into the list twice is removed
    // completely.
    bills.removeIf([&key](const Bill &b) { return getBillBatchKey(b) == key; });
    return bills;
}

void BillBatchNotifier::toggleSelection(const Bill &bill)
{
    QList<Bill> list = _state.bills();
    const BillBatchKey key = getBillBatchKey(bill);
    const bool selected = _state.contains(key);
    if (selected) {
        _removeBillByBatchKey(list, key);
        if (bill.type == Bill::BaoxiaoPack && bill.packBills) {
            // The inner bills to remove come from the bill passed in, not from the pack as it was
            // when selected.
            for (const Bill &inner : *bill.packBills)
                _removeBillByBatchKey(list, getBillBatchKey(inner));
        }
    } else {
        appendWithInner(list, bill);
    }
    // Read before the list is moved away. Emptying the selection emits twice: first the empty list
    // with the mode unchanged, then the cleared state.
    const bool empty = list.isEmpty();
    setState(_state.copyWith(std::move(list)));
    if (empty)
        exitSelectionMode();
}

void BillBatchNotifier::selectAll(const QList<Bill> &bills)
{
    if (bills.isEmpty()) {
        exitSelectionMode();
        return;
    }
    QList<Bill> list;
    for (const Bill &b : bills)
        appendWithInner(list, b);
    setState(BillBatchState().copyWith(std::move(list), true));
}

void BillBatchNotifier::exitSelectionMode()
{
    setState(BillBatchState());
}

void BillBatchNotifier::resetForTest()
{
    // Assigned directly instead of through setState, so watchers get no signal.
    _state = BillBatchState();
}
