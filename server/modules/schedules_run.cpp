/*
 * Makes the bills that repeat tasks and instalment plans have come to owe by a given day, and
 * stores each one together with its effect on the accounts' balances. The day's run lists the
 * active rows in one read, then handles each id in write transactions of its own, calling again
 * while a call returns a full batch. How far a row has got is kept in the row itself (run_count
 * and run_through for a task, done for a plan) and is written by the call that stores the bills,
 * so the next call resumes there. The Bills helpers supply ids, account names and checked book
 * ids, and turn loosely typed JSON into bill fields.
 */
#include "app/daily_jobs.h"
#include "app/server.h"
#include "common/json/json_field.h"
#include "common/money/decimal.h"
#include "common/rules/instalment_rule.h"
#include "common/rules/repeat_rule.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "modules/bill_writes.h"
#include "modules/holiday_table.h"
#include "modules/record_fields.h"
#include "modules/schedules.h"
#include "modules/shelf_sql.h"
#include "modules/sync_store.h"
#include "util/server_log.h"

#include <QRandomGenerator>

// Making the bills of repeat tasks and instalment plans: when a task or plan
// is saved or resumed, and in the day's run.

namespace Schedules {

namespace {
using namespace InstalmentRule;
using namespace RepeatRule;

// Bill types whose accounts are a transfer's: out of "fromid", into "targetid".
bool transferType(qint64 type)
{
    return type == 2 || type == 3;
}

// The fallback serves both a missing key and a value that cannot be read as an integer, so callers
// cannot tell the two apart.
qint64 intOf(const Json &map, const char *key, qint64 fallback)
{
    const auto it = map.find(key);
    if (it == map.end())
        return fallback;
    return RecordFields::integer(*it).value_or(fallback);
}

double numberOf(const Json &map, const char *key)
{
    const auto it = map.find(key);
    return it == map.end() ? 0 : RecordFields::number(*it).value_or(0);
}

QString textOf(const Json &map, const char *key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? fromStd(it->get<std::string>()) : QString();
}

// Gives a null Json when the key is missing or unreadable, which is why callers test is_object()
// before looking inside.
Json nestedOf(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end())
        return Json();
    return RecordFields::nested(*it).value_or(Json());
}

// "9:5" or "21:30": the time of day a task's bills take; midnight when unreadable.
QTime taskTime(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return QTime(0, 0);
    // toInt() gives 0 for text that is no number, so "x:30" becomes 00:30, while "25:00" is no
    // valid time and falls back to midnight. Parts after the second are ignored: "21:30:15" gives
    // 21:30.
    const QTime t(parts[0].trimmed().toInt(), parts[1].trimmed().toInt());
    return t.isValid() ? t : QTime(0, 0);
}

std::optional<QString> nameOf(Sql &db, const QString &userId, qint64 account)
{
    return Bills::accountName(db, userId, account);
}

// One bill of a task on `day`, from the task's template.
Bill taskBill(Sql &db, const Row &task, const Json &data, const QDate &day, qint64 now)
{
    const QString userId = task.value(QStringLiteral("user_id")).toString();
    const int type = int(task.value(QStringLiteral("type")).toLongLong());
    qint64 book = intOf(data, "bookid", -1);
    if (!Bills::usableBook(db, userId, book))
        book = -1; // the user left the book: the bill goes to their own
    const QTime at = taskTime(textOf(data, "time"));
    Bill bill = Bills::base(db, userId, book, type,
        localSeconds(day.year(), day.month(), day.day(), at.hour(), at.minute()), now);
    const QString remark = textOf(data, "remark");
    if (!remark.isEmpty())
        bill.remark = remark;
    bill.money = Decimal::forceDigital(numberOf(data, "money"));
    const qint64 from = intOf(data, "fromid", -1);
    // A transfer keeps both account ids even when they are -1, and the name of such a side is then
    // none. Other types carry a category and put their one account in assetid, set just for a
    // positive id.
    if (transferType(type)) {
        bill.fromid = from;
        bill.targetid = intOf(data, "targetid", -1);
        bill.fromact = nameOf(db, userId, from);
        bill.targetact = nameOf(db, userId, bill.targetid);
    } else {
        // Without the key the bill keeps its own default cateid; a key with an unreadable value
        // gives -1.
        if (data.contains("cateid"))
            bill.cateid = intOf(data, "cateid", -1);
        bill.category = Bills::category(nestedOf(data, "category"));
        if (from > 0) {
            bill.assetid = from;
            bill.fromact = nameOf(db, userId, from);
        }
    }
    bill.extra = Bills::extra(Decimal::forceDigital(numberOf(data, "fee")),
        Bills::texts(data.value("tags", Json())), intOf(data, "billflag", 0));
    bill.packId = task.value(QStringLiteral("pack_id")).toLongLong();
    bill.platform = Bill::PlatformRepeat;
    bill.images = Bills::texts(data.value("images", Json()));
    return bill;
}

// One bill of a plan's period.
Bill planBill(Sql &db, const Row &plan, const Json &record, const Period &period, qint64 now)
{
    const QString userId = plan.value(QStringLiteral("user_id")).toString();
    // Falls back to an empty object because value() below throws on a Json that is not an object.
    const Json data = nestedOf(record, "data").is_object() ? nestedOf(record, "data") : Json::object();
    const Json category = nestedOf(data, "category");
    // A plan's book is taken from its category, not from the plan's row; with no category the bill
    // goes to the user's own book.
    qint64 book = category.is_object() ? intOf(category, "bookid", -1) : -1;
    if (!Bills::usableBook(db, userId, book))
        book = -1;
    Bill bill = Bills::base(db, userId, book, Bill::Spend, period.time, now);
    const QString amounts = periodAmountsText(period.principal, period.fee);
    const QString remark = textOf(data, "remark");
    // The amounts follow the user's remark: "phone" with 3334 and 250 cents gives "phone；本金 33.34
    // + 利息 2.50".
    if (!amounts.isEmpty())
        bill.remark = remark.isEmpty() ? amounts : remark + QStringLiteral("；") + amounts;
    else if (!remark.isEmpty())
        bill.remark = remark;
    // Summed as whole cents and divided once, so no rounding builds up: 3334 + 250 = 3584 cents
    // gives 35.84.
    bill.money = double(period.principal + period.fee) / 100;
    bill.cateid = intOf(data, "cateid", -1);
    bill.category = Bills::category(category);
    bill.assetid = plan.value(QStringLiteral("asset_id")).toLongLong();
    bill.fromact = nameOf(db, userId, bill.assetid);
    // The transfer fee is 0 because the period's fee is already part of the money above.
    bill.extra = Bills::extra(0.0, Bills::texts(data.value("tags", Json())), intOf(data, "billflag", 0));
    bill.packId = plan.value(QStringLiteral("pack_id")).toLongLong();
    bill.platform = Bill::PlatformInstallment;
    bill.images = Bills::texts(data.value("images", Json()));
    return bill;
}

// 0 means no limit on the number of runs; a negative count is read as 0 too.
qint64 endCountOf(const Json &data)
{
    const Json end = nestedOf(data, "end");
    return end.is_object() ? std::max<qint64>(0, intOf(end, "count", 0)) : 0;
}

// None means the task has no last day, and a date that cannot be read counts the same.
std::optional<QDate> endDateOf(const Json &data)
{
    const Json end = nestedOf(data, "end");
    return end.is_object() ? parseDate(textOf(end, "date")) : std::nullopt;
}

} // namespace

// Makes a task's due bills from the day after run_through up to today, at most kBillsPerCall of
// them, and returns them. For a rule that falls on the 1st of each month, with run_through
// 2026-03-01 and today 2026-05-10, it makes the bills of 04-01 and 05-01, finds 06-01 still ahead
// and leaves run_through at 05-10. Call it inside a write transaction, so that the bills and the
// row's progress stand or fall together.
Json runTask(Sql &db, const Json &holidays, qint64 taskId, const QDate &today, qint64 now)
{
    // The row is locked first, so two runs never make the same day's bill.
    db.exec(QStringLiteral("UPDATE repeat_tasks SET updated_at = updated_at WHERE id = ?"), { taskId });
    // Read after the update above, so status, run_count and run_through are what an earlier run
    // left behind.
    const std::optional<Row> task = db.one(
        QStringLiteral("SELECT id, user_id, pack_id, type, status, run_count, run_through, updated_at, data "
                       "FROM "
                       "repeat_tasks WHERE id = ?"),
        { taskId });
    Json bills = Json::array();
    if (!task || task->value(QStringLiteral("status")).toInt() != 1)
        return bills;
    const Json data = parseJsonOrDiscarded(task->value(QStringLiteral("data")).toString());
    const Json repeat = data.is_object() ? nestedOf(data, "repeat") : Json();
    const std::optional<QDate> start = data.is_object() ? parseDate(textOf(data, "start")) : std::nullopt;
    std::optional<QDate> cursor = parseDate(task->value(QStringLiteral("run_through")).toString());
    // Returns before the final update, so the row stays exactly as it was, status included.
    if (!start || !cursor || !repeat.is_object())
        return bills;
    const WorkdayCalendar calendar(holidays);
    const qint64 endCount = endCountOf(data);
    const std::optional<QDate> endDate = endDateOf(data);
    qint64 count = task->value(QStringLiteral("run_count")).toLongLong();
    int status = 1;
    // Stopping at the cap leaves status 1 and the cursor on the last bill's day, so another call
    // goes on from there.
    while (int(bills.size()) < kBillsPerCall) {
        // Tested before a date is sought: with a count of 3 and run_count 2, one more bill is made
        // and the next pass ends the task. If the cap stops the loop first, the following call
        // ends it.
        if (endCount > 0 && count >= endCount) {
            status = -1;
            break;
        }
        const NextRun next = nextRun(repeat, *start, *cursor, calendar);
        // The cursor is not moved to today here, so the days passed meanwhile are still found once
        // the calendar holds that year.
        if (next.waiting)
            break; // a working-day rule waits for its year's calendar
        if (!next.date) {
            status = -3; // the rule names no day any more
            break;
        }
        // The end date itself still gets its bill. The task ends as soon as its next date lies
        // beyond it, even if the end date is yet to come: with an end of 05-15 and a next date of
        // 06-01, it ends in the run that makes the bill of 05-01.
        if (endDate && *next.date > *endDate) {
            status = -1;
            break;
        }
        if (*next.date > today) {
            // Days up to today are settled, so the next search starts from there; max keeps
            // run_through from going back when it is already ahead of today.
            cursor = std::max(*cursor, today);
            break;
        }
        const Json bill = taskBill(db, *task, data, *next.date, now).toJson();
        Bills::store(db, task->value(QStringLiteral("user_id")).toString(), bill, now);
        bills.push_back(bill);
        cursor = next.date;
        ++count;
    }
    // updated_at moves when a bill was made or the status changed. A run that merely advances
    // run_through writes back the old stamp.
    db.exec(
        QStringLiteral("UPDATE repeat_tasks SET run_count = ?, status = ?, run_through = ?, updated_at = ? "
                       "WHERE id = ?"),
        { count, status, cursor->toString(Qt::ISODate),
            bills.empty() && status == 1 ? task->value(QStringLiteral("updated_at")).toLongLong() : now,
            taskId });
    return bills;
}

// Makes a plan's due bills, where done is both the number of periods billed and the index of the
// next one: done 2 means periods[2], the third, comes next. The periods are worked out afresh from
// the record at each call, so their order must stay stable for done to keep its meaning.
Json runPlan(Sql &db, qint64 planId, const QDate &today, qint64 now)
{
    db.exec(QStringLiteral("UPDATE installments SET updated_at = updated_at WHERE id = ?"), { planId });
    const std::optional<Row> plan = db.one(
        QStringLiteral("SELECT id, user_id, pack_id, asset_id, status, done, record FROM installments "
                       "WHERE id = ?"),
        { planId });
    Json bills = Json::array();
    if (!plan || plan->value(QStringLiteral("status")).toInt() != 1)
        return bills;
    const Json record = parseJsonOrDiscarded(plan->value(QStringLiteral("record")).toString());
    if (!record.is_object())
        return bills;
    const Json data = nestedOf(record, "data").is_object() ? nestedOf(record, "data") : Json::object();
    const int total = int(intOf(record, "totalcount", 0));
    const std::vector<Period> periods
        = planPeriods(total, intOf(record, "starttime", 0), textOf(data, "lefttype"), textOf(data, "feetype"),
            toCents(numberOf(record, "totalmoney")), toCents(numberOf(record, "totalfee")));
    qint64 done = plan->value(QStringLiteral("done")).toLongLong();
    // The bound is tested before periods is indexed. Dates are compared, not times, so a first
    // period at 21:30 is already due early that day.
    while (done < qint64(periods.size()) && int(bills.size()) < kBillsPerCall
        && fromSeconds(periods[size_t(done)].time).date() <= today) {
        const Json bill = planBill(db, *plan, record, periods[size_t(done)], now).toJson();
        Bills::store(db, plan->value(QStringLiteral("user_id")).toString(), bill, now);
        bills.push_back(bill);
        ++done;
    }
    if (bills.empty())
        return bills;
    // The plan ends in the same call that makes its last bill: with 12 periods, done 12 gives -1.
    const int status = done >= qint64(periods.size()) ? -1 : 1;
    db.exec(QStringLiteral("UPDATE installments SET done = ?, status = ?, updated_at = ? WHERE id = ?"),
        { done, status, now, planId });
    return bills;
}

void runDay(ServerContext &ctx, const QDate &today)
{
    const Json holidays = holidayTable(ctx.config);
    std::vector<qint64> tasks, plans;
    // The ids are collected in a read of their own, so no write is held over the whole list.
    // runTask and runPlan check the status again, so a row stopped in between makes no bill.
    ctx.store.transaction(Store::Kind::Read, [&](Sql &db) {
        for (const Row &r :
            db.select(QStringLiteral("SELECT id FROM repeat_tasks WHERE status = 1 ORDER BY id")))
            tasks.push_back(r.value(QStringLiteral("id")).toLongLong());
        for (const Row &r :
            db.select(QStringLiteral("SELECT id FROM installments WHERE status = 1 ORDER BY id")))
            plans.push_back(r.value(QStringLiteral("id")).toLongLong());
    });
    qint64 made = 0;
    auto each = [&](const std::vector<qint64> &ids, const char *what, auto run) {
        for (qint64 id : ids) {
            try {
                // Each a transaction of its own: one that fails keeps the others' bills.
                bool more = true;
                // A full batch may have left days undone, so the same id gets another transaction
                // until a call returns fewer than kBillsPerCall. A long backlog is thus split up,
                // and a last batch that is exactly full costs one more, empty call.
                while (more)
                    ctx.store.transaction(Store::Kind::Write, [&](Sql &db) {
                        const qint64 n = qint64(run(db, id).size());
                        made += n;
                        more = n >= kBillsPerCall;
                    });
            } catch (const std::exception &e) {
                ServerLog::warn(QStringLiteral("the day's run of %1 %2 failed: %3")
                                    .arg(QLatin1String(what))
                                    .arg(id)
                                    .arg(QString::fromUtf8(e.what())));
            }
        }
    };
    // Taken once, so every bill of this run carries the same creation time, however long the run
    // lasts.
    const qint64 now = nowSeconds();
    each(tasks, "repeat task", [&](Sql &db, qint64 id) { return runTask(db, holidays, id, today, now); });
    each(plans, "instalment plan", [&](Sql &db, qint64 id) { return runPlan(db, id, today, now); });
    if (made > 0)
        ServerLog::info(
            QStringLiteral("the day's run for %1 made %2 bills").arg(today.toString(Qt::ISODate)).arg(made));
}

// Counts tasks with status 0 as well as 1, and an account on either side of a transfer; a task
// naming it on both sides counts once.
qint64 tasksOfAccount(Sql &db, const QString &userId, qint64 accountId)
{
    return shelfScalar(db,
        QStringLiteral("SELECT COUNT(*) FROM repeat_tasks WHERE user_id = ? AND status IN (0, 1) AND "
                       "(from_id = ? OR target_id = ?)"),
        { userId, accountId, accountId }, 0)
        .toLongLong();
}

qint64 plansOfAccount(Sql &db, const QString &userId, qint64 accountId)
{
    return shelfScalar(db,
        QStringLiteral("SELECT COUNT(*) FROM installments WHERE user_id = ? AND status = 1 AND asset_id = ?"),
        { userId, accountId }, 0)
        .toLongLong();
}

namespace Bills {

namespace {
// `statement` names the id once for every bound value.
qint64 freshId(Sql &db, const QString &statement, int binds)
{
    for (;;) {
        // The random part lies between 200000 and 999999, so it never spills into the milliseconds
        // above it: 1700000000000 ms and 345678 give 1700000000000345678, which fits in 64 bits.
        // If the id is taken, the loop draws again.
        const qint64 id = Clock::instance().nowMs() * 1000000
            + qint64(QRandomGenerator::system()->bounded(200000, 1000000));
        QVariantList values;
        for (int i = 0; i < binds; ++i)
            values << id;
        if (!db.one(statement, values))
            return id;
    }
}
} // namespace

qint64 newId(Sql &db)
{
    return freshId(db, QStringLiteral("SELECT id FROM sync_bill WHERE id = ?"), 1);
}

// Both tables are searched, so a task and a plan do not share a pack id; the 2 must match the
// statement's two placeholders.
qint64 newPackId(Sql &db)
{
    return freshId(db,
        QStringLiteral("SELECT id FROM repeat_tasks WHERE pack_id = ? UNION ALL SELECT id FROM installments "
                       "WHERE pack_id = ?"),
        2);
}

// None for an id that is not positive, an account of another user, or a record without a text
// name. Matching on user_id keeps another user's account name off the bill.
std::optional<QString> accountName(Sql &db, const QString &userId, qint64 accountId)
{
    if (accountId <= 0)
        return std::nullopt;
    const std::optional<Row> r
        = db.one(QStringLiteral("SELECT record FROM money_accounts WHERE id = ? AND user_id = ?"),
            { accountId, userId });
    if (!r)
        return std::nullopt;
    const Json record = parseJsonOrDiscarded(r->value(QStringLiteral("record")).toString());
    if (!record.is_object() || !record.contains("name") || !record["name"].is_string())
        return std::nullopt;
    return fromStd(record["name"].get<std::string>());
}

bool ownsAccount(Sql &db, const QString &userId, qint64 accountId)
{
    return accountId > 0
        && db.one(QStringLiteral("SELECT id FROM money_accounts WHERE id = ? AND user_id = ?"),
            { accountId, userId });
}

// Takes a JSON array or a string holding one. Texts are kept, integers become text and other
// elements are dropped, so [7, "a", null] gives "7" and "a"; a list left empty counts as none.
std::optional<QStringList> texts(const Json &v)
{
    QStringList out;
    const Json list = v.is_string() ? parseJsonOrDiscarded(fromStd(v.get<std::string>())) : v;
    if (!list.is_array())
        return std::nullopt;
    for (const Json &e : list)
        if (e.is_string())
            out << fromStd(e.get<std::string>());
        else if (e.is_number_integer())
            out << QString::number(e.get<qint64>());
    return out.isEmpty() ? std::nullopt : std::optional(out);
}

std::optional<Category> category(const Json &v)
{
    try {
        return Category::fromJson(v);
    } catch (const JsonFormatError &) {
        return std::nullopt; // a category the app could not read goes as none
    }
}

BillExtra extra(double transfee, const std::optional<QStringList> &tags, qint64 flag)
{
    BillExtra extra;
    extra.transfee = transfee;
    extra.flag = flag;
    extra.tagIDs = tags;
    return extra;
}

Bill base(Sql &db, const QString &userId, qint64 bookId, int type, qint64 time, qint64 now)
{
    Bill bill;
    bill.id = newId(db);
    bill.userid = userId;
    bill.bookId = bookId;
    bill.type = type;
    bill.status = Bill::StatusSynced;
    bill.time = time;
    bill.createtime = now;
    bill.updatetime = now;
    return bill;
}

// Runs in the caller's transaction, so the bill, the balance change and the caller's progress mark
// are committed together. The bill's own bookid picks the shelf it is stored on, with -1 standing
// for the user's own.
void store(Sql &db, const QString &userId, const Json &bill, qint64 now)
{
    const qint64 book = bill.value("bookid", qint64(-1));
    SyncStore::touchBill(db, bill["id"].get<qint64>(), shelfOf(book, userId), bill, false, now);
    // The device moves no balance for the bills it pulls: the server's
    // accounts carry them, as they carry the device's own.
    BillWrites::applyBalance(db, bill, 1);
}

// -1, the user's own book, needs no lookup; 0 and other negative ids are refused, and the bill
// builders then replace them with -1.
bool usableBook(Sql &db, const QString &userId, qint64 bookId)
{
    return bookId == -1 || (bookId > 0 && mayUseBook(db, bookId, userId));
}

} // namespace Bills

} // namespace Schedules

namespace {
// Hands runDay to the daily jobs through its constructor at static initialisation, so nothing here
// calls it directly.
static const DailyJobs::Job dailyRun("schedules", Schedules::runDay);
} // namespace
