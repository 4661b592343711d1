/*
 * Applies one set of changes to many bills, first on the server and then in the local rows. The
 * helpers flatten packs, work out which category kind and book a chooser deals with, and turn the
 * choice into request values. perform checks sign-in and ownership, sends the request, and only
 * after a success hands the ids to applyLocalOn, which uses applyTo on each stored row. Events,
 * the widget refresh and the background sync follow only when that local write succeeded.
 */
#include "core/batch/bill_batch_modify_operation.h"

#include "core/async/fire_and_forget.h"
#include "core/batch/bill_batch_delete_operation.h"
#include "core/database/database.h"
#include "core/eventbus/event_bus.h"
#include "core/network/api/bill_batch_api.h"
#include "core/session/session_context.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/write/write_service.h"
#include "database/bill_dao.h"
#include "database/user_log_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger/logger.h"
#include "widgetkit/widget_kit_helper.h"

#include <QSet>

namespace batch_modify_rules {
// A coroutine of its own, so that perform can hand it to fireAndForget and return without waiting
// for the sync.
QCoro::Task<> syncInBackground(bool force)
{
    co_await DataSyncerV2::instance().startSync(force);
}
} // namespace batch_modify_rules

// The bill id alone decides what is a duplicate here, unlike BillBatchKey, and the first bill seen
// is kept. A pack holding 7 and 8 followed by a separate bill 8 gives 7, 8.
QList<Bill> BillBatchModifyOperation::allBills(const QList<Bill> &bills)
{
    QList<Bill> out;
    QSet<qint64> seen;
    auto add = [&](const Bill &b) {
        if (seen.contains(b.id))
            return;
        seen.insert(b.id);
        out << b;
    };
    for (const Bill &b : bills) {
        if (b.type == Bill::BaoxiaoPack && b.packBills && !b.packBills->isEmpty()) {
            for (const Bill &inner : *b.packBills)
                add(inner);
        } else {
            add(b);
        }
    }
    return out;
}

BillBatchModifyOperation::CategoryKind BillBatchModifyOperation::categoryKindOf(int type)
{
    switch (type) {
    case Bill::Spend:
    case Bill::Baoxiao:
    case Bill::Refund:
    case Bill::BaoxiaoRecord:
        return CategoryKind::Expense;
    case Bill::Income:
        return CategoryKind::Income;
    // None keeps all other types out of category changes: applyTo leaves their category alone and
    // needsCategoryForBook does not count them.
    default:
        return CategoryKind::None;
    }
}

bool BillBatchModifyOperation::containsMultipleTypeCategory(const QList<Bill> &bills)
{
    bool expense = false;
    bool income = false;
    for (const Bill &b : bills) {
        const CategoryKind k = categoryKindOf(b.type);
        expense = expense || k == CategoryKind::Expense;
        income = income || k == CategoryKind::Income;
        if (expense && income)
            return true;
    }
    return false;
}

BillBatchModifyOperation::CategoryKind BillBatchModifyOperation::chooserKind(const QList<Bill> &bills)
{
    // Expense is the fallback, so an empty list or one without category-taking bills still gives
    // the chooser a kind to show.
    CategoryKind kind = CategoryKind::Expense;
    for (const Bill &b : bills)
        if (categoryKindOf(b.type) != CategoryKind::None)
            kind = categoryKindOf(b.type);
    return kind;
}

qint64 BillBatchModifyOperation::categoryBookOf(
    const BillBatchModifyChoice &choice, const QList<Bill> &bills, qint64 currentBookId)
{
    if (choice.book)
        return choice.book->bookId;
    // The empty check must come first, since all_of is true for an empty list and first() needs an
    // element. Bills in books 3 and 3 give 3; bills in 3 and 4 fall through to the current book.
    if (!bills.isEmpty() && std::all_of(bills.begin(), bills.end(), [&](const Bill &b) {
            return b.bookId == bills.first().bookId;
        }))
        return bills.first().bookId;
    return currentBookId;
}

bool BillBatchModifyOperation::needsCategoryForBook(
    const BillBatchModifyChoice &choice, const QList<Bill> &bills)
{
    if (!choice.book || choice.category)
        return false;
    // any_of is false for an empty list, so without bills no category is asked for.
    return std::any_of(bills.begin(), bills.end(),
        [](const Bill &b) { return categoryKindOf(b.type) != CategoryKind::None; });
}

Json BillBatchModifyOperation::values(const BillBatchModifyChoice &choice)
{
    std::optional<QStringList> tags;
    if (choice.tags) {
        // The optional is filled before the loop so that an empty choice stays an empty list,
        // which removes all tags. Left unset, it would mean that the tags are unchanged.
        tags = QStringList();
        for (const Tag &t : *choice.tags)
            *tags << t.id;
    }
    // The category's id is itself optional, so a category without an id is passed on just like no
    // category.
    return BillBatchAPI::modifyValues(choice.category ? choice.category->id : std::nullopt,
        choice.book ? std::optional<qint64>(choice.book->bookId) : std::nullopt, choice.remark, choice.time,
        tags, choice.flag);
}

void BillBatchModifyOperation::applyTo(Bill &bill, const BillBatchModifyChoice &choice)
{
    if (choice.category) {
        // Id, category object and name are replaced together, so the bill does not end up with the
        // name of one category and the id of another.
        if (categoryKindOf(bill.type) != CategoryKind::None) {
            bill.cateid = choice.category->id;
            bill.category = *choice.category;
            bill.catename = choice.category->name;
        }
        // This stands outside the type check so that bills without a category move too. An
        // explicitly chosen book wins: book 5 with a category of book 3 puts the bill into 5.
        bill.bookId = choice.book ? choice.book->bookId : choice.category->bookId;
    } else if (choice.book) {
        bill.bookId = choice.book->bookId;
    }
    // Only a missing optional means unchanged; a remark that is set but empty still replaces the
    // old one.
    if (choice.remark)
        bill.remark = choice.remark;
    if (choice.time)
        bill.time = *choice.time;
    if (choice.tags)
        bill.setTagList(*choice.tags);
    if (choice.flag)
        bill.setFlag(*choice.flag);
}

void BillBatchModifyOperation::applyLocalOn(
    SqlConnection &c, const QList<qint64> &ids, const BillBatchModifyChoice &choice, const UserLog &log)
{
    c.transaction([&] {
        const QString table = BillDao().getTableName();
        for (qint64 id : ids) {
            // The row as stored now, not the selection's copy: a sync or
            // another page may have changed it since the selection was made.
            const QList<Bill> rows = BillDao::selectBills(c, QStringLiteral("id = ?"), { id });
            if (rows.isEmpty())
                continue; // the sync started after the save brings it
            Bill b = rows.first();
            applyTo(b, choice);
            b.clearCategoryIfNotNeeded();
            c.insert(table, b.toDbJson(), true);
        }
        UserLogDao::insertOn(c, log.toDbJson());
    });
}

// Both parameters are taken by value because the coroutine suspends: references could dangle by
// the time it resumes and uses them for the local write.
QCoro::Task<BillBatchModifyOperation::Result> BillBatchModifyOperation::perform(
    QList<Bill> bills, BillBatchModifyChoice choice)
{
    const QString uid = SessionContext::instance().loginUserId();
    if (uid.isEmpty())
        co_return Result { Outcome::NotSignedIn, S::login_check_not() };
    // One bill that fails this check refuses the whole selection, before anything is sent or
    // written.
    if (!BillBatchDeleteOperation::ownsAll(bills, uid))
        co_return Result { Outcome::NotOwner, S::batch_cannot_modify_others() };
    QList<qint64> ids;
    for (const Bill &b : bills)
        ids << b.id;
    const Json v = values(choice);
    const auto reply = co_await BillBatchAPI().modify(uid, ids, v);
    // A refusal leaves the local rows untouched. The message is empty when the server gave none.
    if (!reply.isSuccess())
        co_return Result { Outcome::Refused, reply.em.value_or(QString()) };
    // The log entry is built from the same ids and values that were sent, so it describes exactly
    // the change the server accepted.
    const UserLog log = UserLog::newBatchModifyBillLog(ids, v);
    // The job is a local, not a temporary of the co_await: GCC 12 destroys
    // such temporaries twice.
    auto write = DBProvider::db().run<void>(
        [ids, choice, log](SqlConnection &c) { applyLocalOn(c, ids, choice, log); });
    // The server has the change: a failure says so and forces a sync.
    auto stored = WriteService::stored("batch modify", std::move(write));
    const Done done = co_await std::move(stored);
    // Returning here skips the events and the ordinary sync below, so pages are not told of a
    // change the local rows lack.
    if (!done)
        co_return Result { Outcome::LocalFailed, done.failure().message };
    EventBus::instance().sendEvent(QStringLiteral("asset.refresh_force"));
    EventBus::instance().sendEvent(QStringLiteral("bill.main_refresh_local"));
    EventBus::instance().sendEvent(QStringLiteral("bill.edit"));
    // Neither task is awaited, so the caller gets its result without waiting for the widgets or
    // the sync.
    fireAndForget(WidgetKitHelper::refreshWidgetKit(), "refreshWidgetKit");
    fireAndForget(batch_modify_rules::syncInBackground(false), "BillBatchModify.sync");
    co_return Result { Outcome::Modified, QString() };
}
