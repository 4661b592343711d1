/*
 * Deletes in two stages. load() builds the plan to show by opening packs and adding the linked
 * sub-bills stored locally; perform() has the server delete a list of bills and then repeats the
 * deletion locally through applyLocalOn(). perform() takes its list as given, without opening
 * packs or adding sub-bills, so those must already be in it. Local rows change only after the
 * server accepted, and the events follow the finished transaction.
 */
#include "core/batch/bill_batch_delete_operation.h"

#include "core/asset/asset_data_helper.h"
#include "core/async/fire_and_forget.h"
#include "core/database/database.h"
#include "core/eventbus/event_bus.h"
#include "core/network/api/bill_batch_api.h"
#include "core/session/session_context.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "database/user_log_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger/logger.h"
#include "widgetkit/widget_kit_helper.h"

#include <QSet>

QList<Bill> BillBatchDeleteOperation::normalizeDeleteBills(const QList<Bill> &bills)
{
    QList<Bill> out;
    QSet<qint64> seen;
    // A std::function, because the lambda has to call itself for packs. The pack itself is not put
    // in the result, and one without loaded bills adds nothing. A pack holding 4 and 5, selected
    // together with bill 5, gives 4 and 5.
    std::function<void(const QList<Bill> &)> walk = [&](const QList<Bill> &list) {
        for (const Bill &b : list) {
            if (b.type == Bill::BaoxiaoPack) {
                if (b.packBills)
                    walk(*b.packBills);
                continue;
            }
            if (!seen.contains(b.id)) {
                seen.insert(b.id);
                out << b;
            }
        }
    };
    walk(bills);
    return out;
}

// The ids come straight from the links in extra, so they may repeat or name bills that are not
// stored here; load() filters both.
QList<qint64> BillBatchDeleteOperation::subBillIdsOf(const Bill &bill)
{
    QList<qint64> ids;
    if (!bill.extra)
        return ids;
    const BillExtra &x = *bill.extra;
    if (x.rfds)
        ids << x.rfds->keys();
    if (x.refundid >= 1)
        ids << x.refundid;
    if (bill.hasBaoxiaoedCompat() && x.bxs)
        ids << x.bxs->keys();
    return ids;
}

bool BillBatchDeleteOperation::ownsAll(const QList<Bill> &bills, const QString &loginUserId)
{
    // Without a user there is nobody to compare with. perform() has already returned NotSignedIn
    // by then.
    if (loginUserId.isEmpty())
        return true;
    return std::all_of(bills.begin(), bills.end(), [&](const Bill &b) { return b.userid == loginUserId; });
}

QCoro::Task<std::optional<BillBatchDeletePlan>> BillBatchDeleteOperation::load(
    QList<Bill> selected, QString loginUserId)
{
    BillBatchDeletePlan plan;
    plan.bills = normalizeDeleteBills(selected);
    // Holds the ids already in the plan, so that a refund selected together with its source is not
    // fetched again or counted as a sub-bill.
    QSet<qint64> noted;
    for (const Bill &b : plan.bills)
        noted.insert(b.id);
    QList<qint64> wanted;
    // Follows the links of the selected bills only, not those of the sub-bills found through them.
    for (const Bill &b : plan.bills)
        for (qint64 id : subBillIdsOf(b))
            if (!noted.contains(id) && !wanted.contains(id))
                wanted << id;
    // An exception at any point drops the whole plan, so the page never gets a partial count.
    try {
        BillDao dao;
        for (qint64 id : wanted) {
            const std::optional<Bill> sub = co_await dao.findById(id, true, false);
            if (!sub || noted.contains(sub->id))
                continue;
            noted.insert(sub->id);
            plan.bills << *sub;
            ++plan.subBillCount;
        }
        // Sorted before the types and books are gathered, because their first-seen order is taken
        // from this list.
        Bill::sortByTime(plan.bills, true);
        for (const Bill &b : plan.bills) {
            if (!plan.types.contains(b.type))
                plan.types << b.type;
            if (!plan.bookIds.contains(b.bookId))
                plan.bookIds << b.bookId;
        }
        BookDao books;
        for (qint64 bookId : plan.bookIds) {
            const std::optional<Book> book = co_await books.findByUserAndId(bookId, loginUserId);
            // A book that is not found gets no entry, while one found without a name gets the
            // placeholder text.
            if (book)
                plan.bookNames.insert(bookId, book->name.value_or(S::batch_delete_unknown_book()));
        }
    } catch (const std::exception &e) {
        loge(QStringLiteral("批量删除加载子账单失败"), QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    co_return plan;
}

std::vector<Asset> BillBatchDeleteOperation::applyLocalOn(SqlConnection &c, const QList<qint64> &ids,
    const QString &baseCurrency, const std::optional<UserLog> &log)
{
    return c.transaction([&] {
        const QString table = BillDao().getTableName();
        AccountWorkingSet set(c, baseCurrency);
        for (qint64 id : ids) {
            // Read again inside the transaction: a sub-bill that its deleted
            // source already took with it is gone, and a source that stays
            // shows the links left by the sub-bills handled before.
            const QList<Bill> rows = BillDao::selectBills(c, QStringLiteral("id = ?"), { id });
            if (rows.isEmpty())
                continue;
            AssetDataHelper::deleteSingleBillOn(set, rows.first());
        }
        // A second pass for the rows the entry rules left in place; an id that is already gone
        // matches nothing.
        for (qint64 id : ids)
            c.remove(table, QStringLiteral("id = ?"), { id });
        if (log)
            UserLogDao::insertOn(c, log->toDbJson());
        // Saved inside the transaction, so that balances, rows and audit entry are kept or dropped
        // together.
        return set.save();
    });
}

QCoro::Task<BillBatchDeleteOperation::Result> BillBatchDeleteOperation::perform(QList<Bill> bills)
{
    const QString uid = SessionContext::instance().loginUserId();
    if (uid.isEmpty())
        co_return Result { Outcome::NotSignedIn, S::login_check_not() };
    if (!ownsAll(bills, uid))
        co_return Result { Outcome::NotOwner, S::batch_cannot_delete_others() };
    QList<qint64> ids;
    for (const Bill &b : bills)
        ids << b.id;
    // The server decides first; a refusal returns before anything local is touched.
    const auto reply = co_await BillBatchAPI().deleteV2(uid, ids);
    if (!reply.isSuccess())
        co_return Result { Outcome::Refused, reply.em.value_or(QString()) };
    const UserLog log = UserLog::newBatchDeleteBillLog(ids);
    const QString base = SessionContext::instance().baseCurrency();
    // The job is a local, not a temporary of the co_await: GCC 12 destroys
    // such temporaries twice.
    auto write = DBProvider::db().run<std::vector<Asset>>(
        [ids, base, log](SqlConnection &c) { return applyLocalOn(c, ids, base, log); });
    try {
        co_await std::move(write);
    } catch (const std::exception &e) {
        // Failed differs from Refused: the server has already deleted the bills, and only the
        // local write went wrong.
        loge(QStringLiteral("批量删除本地写入失败"), QString::fromUtf8(e.what()));
        co_return Result { Outcome::Failed, QString() };
    }
    EventBus::instance().sendEvent(QStringLiteral("asset.refresh_force"));
    EventBus::instance().sendEvent(QStringLiteral("bill.main_refresh_local"));
    EventBus::instance().sendEvent(QStringLiteral("bill.delete"));
    fireAndForget(WidgetKitHelper::refreshWidgetKit(), "refreshWidgetKit");
    co_return Result { Outcome::Deleted, QString() };
}
