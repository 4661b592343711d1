/*
 * Gives each selected row an identity for comparing and hashing, and counts the rows a list offers
 * for selection.
 */
#include "core/batch/bill_batch_key.h"

size_t qHash(const BillBatchKey &key, size_t seed)
{
    // Every absent source hashes alike, apart from a present one.
    return qHashMulti(seed, key.id, key.packId, key.sourceId.has_value(), key.sourceId.value_or(0), key.type);
}

BillBatchKey getBillBatchKey(const Bill &bill)
{
    BillBatchKey k;
    k.id = bill.id;
    k.packId = bill.packId;
    k.type = bill.type;
    // The refund source is tried first: refundsid 5 with bxsid 7 gives source 5. Ids below 1 leave
    // the source unset.
    if (bill.extra) {
        if (bill.extra->refundsid >= 1)
            k.sourceId = bill.extra->refundsid;
        else if (bill.extra->bxsid >= 1)
            k.sourceId = bill.extra->bxsid;
    }
    return k;
}

int countSelectableBills(const QList<Bill> &bills)
{
    int n = 0;
    for (const Bill &b : bills)
        n += b.type == Bill::BaoxiaoPack ? (b.packBills ? int(b.packBills->size()) : 0) : 1;
    return n;
}
