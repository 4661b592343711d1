/*
 * Finds the bills and accounts tied to one bill by collecting ids from it and reading them from
 * the local tables. The static checks decide which ids apply, and the coroutines run the reads
 * through tableResult.
 */
#include "core/bill/bill_links_loader.h"

#include "core/bill/bill_preview_content.h"
#include "core/presenter/presenter.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"

bool BillLinksLoader::looksUpBaoxiaoRecords(const Bill &bill)
{
    // A bill in the old reimbursed form is left out even when the compat check accepts it.
    return bill.type == Bill::Baoxiao && bill.hasBaoxiaoedCompat() && !bill.hasBaoxiaoedOld();
}

bool BillLinksLoader::looksUpRefunds(const Bill &bill)
{
    return bill.canRefund() && bill.hasRefunded();
}

qint64 BillLinksLoader::sourceIdOf(const Bill &bill)
{
    if (!bill.extra)
        return -1;
    if (bill.type == Bill::Refund)
        return bill.extra->refundsid;
    if (bill.type == Bill::BaoxiaoRecord)
        return bill.extra->bxsid;
    return -1;
}

namespace {
QCoro::Task<QList<Bill>> readLinked(QList<qint64> ids)
{
    QList<Bill> out;
    BillDao dao;
    for (const qint64 id : ids) {
        // The reads are awaited one after another, which keeps the result in the order of the ids.
        std::optional<Bill> found = co_await dao.findById(id, true, false);
        if (found)
            out << std::move(*found);
    }
    co_return out;
}
} // namespace

QCoro::Task<Result<QList<Bill>>> BillLinksLoader::loadLinkedBills(Bill bill)
{
    QList<qint64> ids;
    if (looksUpBaoxiaoRecords(bill))
        ids << bill.extra->getBaoxiaoEDBillIds();
    if (looksUpRefunds(bill))
        ids << bill.extra->getRefundBillIds();
    co_return co_await tableResult(readLinked(ids));
}

QCoro::Task<Result<std::optional<Bill>>> BillLinksLoader::loadSourceBill(Bill bill)
{
    const qint64 id = sourceIdOf(bill);
    // Covers both the -1 of sourceIdOf and a stored id of 0, and skips the read.
    if (id < 1)
        co_return std::optional<Bill>();
    co_return co_await tableResult(BillDao().findById(id, true, false));
}

QCoro::Task<Result<std::vector<Asset>>> BillLinksLoader::loadAccounts(Bill bill, QString userId)
{
    const QList<qint64> ids = BillPreviewContent::accountIdsOf(bill);
    QStringList ors;
    QVariantList args { userId };
    for (const qint64 id : ids) {
        ors << QStringLiteral("id=?");
        args << id;
    }
    // Arguments must follow the placeholders: user first, then ids. For a DebtReceive bill with
    // account 5 and target 9 the group is (id=? OR id=?) with 5 and 9. accountIdsOf gives at least
    // one id for every type, so the group is never empty.
    const QStringList where { QStringLiteral("userid=?"),
        QStringLiteral("(") + ors.join(QStringLiteral(" OR ")) + QStringLiteral(")") };
    AssetDao::ListOptions options;
    options.whereEquals = false;
    co_return co_await tableResult(AssetDao().listAll(where, args, options));
}
