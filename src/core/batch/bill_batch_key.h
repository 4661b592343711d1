#pragma once

#include "common/records/bill.h"

#include <QHashFunctions>
#include <QList>

#include <optional>

// The identity of one selected row. Two rows of the same bill id but of
// another type or pack are different rows.
struct BillBatchKey {
    qint64 id = -1;
    qint64 packId = -1;
    // The bill this one refunds or reimburses; none when it has no source.
    std::optional<qint64> sourceId;
    int type = 0;

    bool operator==(const BillBatchKey &) const = default;
};

size_t qHash(const BillBatchKey &key, size_t seed = 0);

BillBatchKey getBillBatchKey(const Bill &bill);

// How many rows of `bills` the user can select: a reimbursement pack stands
// for its inner bills, every other bill for itself.
int countSelectableBills(const QList<Bill> &bills);
