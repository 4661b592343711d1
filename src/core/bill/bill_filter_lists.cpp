/*
 * Reads bills for pack pages and flagged lists, and filters lists that are already in memory. The
 * two private coroutines build plain lists, and the public loaders hand those, or a direct DAO
 * read, to tableResult, which yields the Result the caller awaits. Narrowing works on a copy and
 * leaves its input alone, while removal after a delete edits the open list in place.
 */
#include "core/bill/bill_filter_lists.h"

#include "core/presenter/presenter.h"
#include "database/bill_dao.h"

#include <QDateTime>

// Seconds are turned into local dates, so the year border follows the device's time zone. A period
// from 1 December 2023 to 31 January 2024 gives true.
bool BillFilterLists::showsFullDate(const DateFilter &date)
{
    const int startYear = QDateTime::fromSecsSinceEpoch(date.getStartDayInSec()).date().year();
    const int endYear = QDateTime::fromSecsSinceEpoch(date.getEndDayInSec()).date().year();
    return startYear != endYear;
}

QList<Bill> BillFilterLists::narrow(const QList<Bill> &bills, const BillListQuery &query)
{
    QList<Bill> out = bills;
    // An empty member set counts as no filter; otherwise it would hide every bill. Each stage
    // reads what the stage before it kept, so a bill must pass all the filters that are set.
    if (query.memberIds && !query.memberIds->isEmpty()) {
        QList<Bill> kept;
        for (const Bill &b : out) {
            if (query.memberIds->contains(b.userid))
                kept << b;
        }
        out = std::move(kept);
    }
    if (query.tags && query.tags->hasFilter()) {
        QList<Bill> kept;
        for (const Bill &b : out) {
            // A bill without an extra is passed on as having no tag ids, leaving it to the filter
            // whether untagged bills stay.
            if (query.tags->matchBillTagIds(b.extra ? b.extra->tagIDs : std::nullopt))
                kept << b;
        }
        out = std::move(kept);
    }
    if (query.categories && !query.categories->isEmpty()) {
        QList<Bill> kept;
        for (const Bill &b : out) {
            if (query.categories->matchBillCategoryId(b.cateid))
                kept << b;
        }
        out = std::move(kept);
    }
    return out;
}

bool BillFilterLists::removeDeleted(QList<Bill> &bills, const QVariant &payload)
{
    if (!payload.isValid() || !payload.canConvert<Bill>())
        return false;
    const qint64 id = payload.value<Bill>().id;
    for (qsizetype i = 0; i < bills.size(); ++i) {
        if (bills.at(i).id == id) {
            bills.removeAt(i);
            return true;
        }
    }
    return false;
}

namespace {
QCoro::Task<QList<Bill>> packRecords(QString userId, Bill packRow)
{
    QList<Bill> bills;
    // Records without a pack id (-1, as every bill outside a batch) are only
    // those the row folded; the table would give every unpacked bill.
    if (packRow.packId <= 0) {
        if (packRow.packBills)
            bills = *std::as_const(packRow).packBills;
    } else {
        // The pack may hold other bill types, so the rows are cut down to reimbursement records
        // after the read, which is also bound to the row's account.
        const QList<Bill> packed
            = co_await BillDao().listByPackId(std::move(userId), packRow.packId, packRow.assetid, true);
        for (const Bill &b : packed)
            if (b.type == Bill::BaoxiaoRecord)
                bills << b;
    }
    Bill::sortBySourceBillTimeDesc(bills);
    co_return bills;
}

QCoro::Task<QList<Bill>> flagged(BillListQuery query, int mode)
{
    const auto range = BookConfig::getTimeRangeByDateFilter(query.date, query.bookConfig);
    const BillTimeRange span { range[0], range[1] };
    // Mode 2 selects the budget mark; every other value falls back to the not-counted mark.
    const BillPredicate keep = [mode](const Bill &b) { return mode == 2 ? b.isNotBudget() : b.isNotCount(); };
    if (!query.categoryId) {
        ListByTimeOptions options;
        options.currency = query.currency;
        options.dbFilter = keep;
        co_return co_await BillDao().listByTime(query.userId, query.bookIds, span, std::move(options));
    }
    // The category read takes a single book, so only the first chosen book counts here, with -404
    // passed when none is chosen.
    const qint64 book = query.bookIds.isEmpty() ? -404 : query.bookIds.first();
    co_return co_await BillDao().listByCategory(
        query.userId, book, *query.categoryId, span, true, query.currency, keep);
}
} // namespace

QCoro::Task<Result<QList<Bill>>> BillFilterLists::loadPackRecords(QString userId, Bill packRow)
{
    co_return co_await tableResult(packRecords(std::move(userId), std::move(packRow)));
}

QCoro::Task<Result<QList<Bill>>> BillFilterLists::loadImportPack(
    QString userId, qint64 packId, bool newestFirst)
{
    // Bills outside any pack carry -1: a record without a pack lists none of them.
    if (packId <= 0)
        co_return Result<QList<Bill>>(QList<Bill>());
    // No account is given, unlike in packRecords, so the bills of the pack are listed whichever
    // account they use.
    co_return co_await tableResult(
        BillDao().listByPackId(std::move(userId), packId, std::nullopt, newestFirst));
}

QCoro::Task<Result<QList<Bill>>> BillFilterLists::loadFlagged(BillListQuery query, int mode)
{
    co_return co_await tableResult(flagged(std::move(query), mode));
}
