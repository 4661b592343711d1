#pragma once

#include "core/batch/bill_batch_key.h"

#include <QList>

#include <optional>

// One immutable picture of the multi-select: whether it is on, the selected
// bills in selection order (a pack directly followed by its inner bills)
// and their keys in the same order.
class BillBatchState {
public:
    BillBatchState() = default;

    bool isSelectionMode() const { return _isSelectionMode; }
    const QList<Bill> &bills() const { return _bills; }
    const QList<BillBatchKey> &billKeys() const { return _billKeys; }

    // The same state holding `bills`, their keys recomputed; the mode when given.
    BillBatchState copyWith(QList<Bill> bills, std::optional<bool> isSelectionMode = std::nullopt) const;

    // Selected bills, packs not counted (a pack's inner bills are).
    int selectedCount() const;
    bool contains(const BillBatchKey &key) const { return _billKeys.contains(key); }
    bool isChecked(const Bill &bill) const { return contains(getBillBatchKey(bill)); }

private:
    bool _isSelectionMode = false;
    QList<Bill> _bills;
    QList<BillBatchKey> _billKeys;
};
