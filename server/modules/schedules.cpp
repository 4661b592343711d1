/*
 * Sets up the tables for repeat tasks and instalment plans, and answers the signed-in operations
 * that list, submit, toggle and delete a user's tasks. A submitted task passes checkTask, is
 * written as a row and is then handed to Schedules::runTask within the same call, so bills already
 * due come back in the reply. The row is the state shared with that run: status says whether it
 * may make bills, run_through says up to which day it has looked, and data holds the checked
 * template. Handlers therefore write the row first, run it second and read it back last.
 */
#include "modules/schedules.h"

#include "app/server.h"
#include "common/money/amount_rule.h"
#include "common/rules/repeat_rule.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "http/operation.h"
#include "modules/account_hooks.h"
#include "modules/holiday_table.h"
#include "modules/record_fields.h"
#include "store/migrations.h"

#include <cmath>
#include <variant>

// Repeat tasks: the rule and the template of a bill, kept per user. The
// server makes the bills when they are due (Schedules::runTask); the app
// only shows the schedule.

namespace {
using namespace RecordFields;

// The installments table is created here too, although its handlers live in
// schedules_installments.cpp.
static const MigrationSteps scheduleSteps {
    { 501, "repeat tasks",
        [](Sql &s) {
            // run_through: the last day whose bills are made (or skipped
            // while suspended); the next run looks after it.
            s.exec(QStringLiteral(
                "CREATE TABLE repeat_tasks (id BIGINT PRIMARY KEY, user_id TEXT NOT NULL, pack_id BIGINT NOT "
                "NULL, type BIGINT NOT NULL, status BIGINT NOT NULL, run_count BIGINT NOT NULL, created_at "
                "BIGINT NOT NULL, updated_at BIGINT NOT NULL, from_id BIGINT NOT NULL, target_id BIGINT NOT "
                "NULL, run_through TEXT NOT NULL, data TEXT NOT NULL)"));
            // Serves the list and the erasure on account closure, which both filter by user_id.
            s.exec(QStringLiteral("CREATE INDEX repeat_tasks_user ON repeat_tasks (user_id)"));
            s.exec(QStringLiteral("CREATE INDEX repeat_tasks_status ON repeat_tasks (status)"));
        } },
    { 502, "instalment plans",
        [](Sql &s) {
            // done: the periods whose bills are made.
            s.exec(QStringLiteral(
                "CREATE TABLE installments (id BIGINT PRIMARY KEY, user_id TEXT NOT NULL, pack_id BIGINT NOT "
                "NULL, asset_id BIGINT NOT NULL, status BIGINT NOT NULL, done BIGINT NOT NULL, created_at "
                "BIGINT NOT NULL, updated_at BIGINT NOT NULL, record TEXT NOT NULL)"));
            s.exec(QStringLiteral("CREATE INDEX installments_user ON installments (user_id)"));
            s.exec(QStringLiteral("CREATE INDEX installments_status ON installments (status)"));
        } },
};

// Toggle switches between these two values and treats any other status as an ended task.
constexpr int kSuspended = 0;
constexpr int kRunning = 1;

// Answers both an unknown id and an id that belongs to another user, so the caller cannot tell the
// two apart.
Reply noTask()
{
    return fail(ErrorCode::kNotFound, QStringLiteral("任务不存在"));
}

QDate today()
{
    return fromSeconds(nowSeconds()).date();
}

// Shared by the queries whose rows go to taskJson or toggle, which read the columns by name.
// from_id and target_id are left out because nothing here reads them back; run_through is there
// for toggle and is not sent to the app.
const QString kTaskColumns = QStringLiteral(
    "id, user_id, pack_id, type, status, run_count, created_at, updated_at, run_through, data");

Json taskJson(const Row &r)
{
    // Text that does not parse to an object is answered as an empty object, so one damaged row
    // cannot break the whole list.
    Json data = parseJsonOrDiscarded(r.value(QStringLiteral("data")).toString());
    return Json { { "id", r.value(QStringLiteral("id")).toLongLong() },
        { "userid", toStd(r.value(QStringLiteral("user_id")).toString()) },
        { "createtime", r.value(QStringLiteral("created_at")).toLongLong() },
        { "updatetime", r.value(QStringLiteral("updated_at")).toLongLong() },
        { "type", r.value(QStringLiteral("type")).toLongLong() },
        { "count", r.value(QStringLiteral("run_count")).toLongLong() },
        { "status", r.value(QStringLiteral("status")).toLongLong() },
        { "packid", r.value(QStringLiteral("pack_id")).toLongLong() },
        { "data", data.is_object() ? data : Json::object() } };
}

// Matching the owner in the query is the access check: later statements in submit and toggle use
// the id alone and rely on this lookup having succeeded.
std::optional<Row> ownTask(Sql &db, const QString &userId, qint64 id)
{
    return db.one(
        QStringLiteral("SELECT %1 FROM repeat_tasks WHERE id = ? AND user_id = ?").arg(kTaskColumns),
        { id, userId });
}

// The task and the bills this call made, as the app reads them.
Reply taskReply(Sql &db, const QString &userId, qint64 id, const Json &bills)
{
    // The row is read again so that the reply shows what the run changed. The result is
    // dereferenced unchecked, so callers must have found or inserted the row earlier in the same
    // call.
    Json data { { "task", taskJson(*ownTask(db, userId, id)) } };
    // The key is left out when no bill was made, rather than sent as an empty list.
    if (!bills.empty())
        data["bills"] = bills;
    return ok(data);
}

Reply list(Call &c)
{
    // Starts as an array, so a user without tasks, or a request for page 1 or above, gets an empty
    // list and not null.
    Json out = Json::array();
    // Every task comes on the first page; the app asks for no other.
    if (integer(c, "page").value_or(0) <= 0)
        for (const Row &r : c.db().select(
                 QStringLiteral(
                     "SELECT %1 FROM repeat_tasks WHERE user_id = ? ORDER BY created_at DESC, id DESC")
                     .arg(kTaskColumns),
                 { c.userId }))
            out.push_back(taskJson(r));
    return ok(Json { { "list", out } });
}

// A type outside this set is refused before anything is stored. Types 2 and 3 are the ones for
// which checkTask demands two accounts.
bool knownBillType(qint64 type)
{
    return type == 0 || type == 1 || type == 2 || type == 3 || type == 5 || type == 20 || type == 21;
}

// What checkTask hands to submit. The account ids repeat what data holds so that they can be
// stored in columns of their own; -1 stands for no account.
struct CheckedTask {
    qint64 type = 0;
    qint64 fromId = -1;
    qint64 targetId = -1;
    QDate start;
    Json data;
};

// The task as it will be kept, or the refusal. The rule and the start must
// be ones the app can set; the accounts the user's own; the book one the
// user may write to.
std::variant<CheckedTask, Reply> checkTask(Sql &db, const QString &userId, const Json &v)
{
    CheckedTask t;
    // A missing field becomes a null value here and is judged by the checks below, so no lookup
    // throws for an absent key.
    const auto type = integer(v.value("type", Json()));
    const auto data = nested(v.value("data", Json()));
    if (!type || !knownBillType(*type) || !data || !data->is_object())
        return badRequest();
    t.type = *type;
    t.data = *data;
    const auto repeat = nested(t.data.value("repeat", Json()));
    // The order matters: the type must be known to be present and a string before get reads it,
    // since get throws on any other kind of value.
    if (!repeat || !repeat->is_object() || !repeat->contains("type") || !(*repeat)["type"].is_string()
        || !RepeatRule::knownRule(fromStd((*repeat)["type"].get<std::string>())))
        return badRequest();
    // A missing or null value passes. Otherwise it must be an array of at most 400 entries, so 401
    // entries are refused.
    const auto value = repeat->find("value");
    if (value != repeat->end() && !value->is_null() && (!value->is_array() || value->size() > 400))
        return badRequest();
    // The form that was checked replaces the form that was sent, so later readers of data get
    // exactly what passed. The same is done for end below.
    t.data["repeat"] = *repeat;
    const Json startText = t.data.value("start", Json());
    const auto start
        = startText.is_string() ? RepeatRule::parseDate(fromStd(startText.get<std::string>())) : std::nullopt;
    if (!start)
        return badRequest();
    t.start = *start;
    // An end that is an object may have a null date, an empty one or one that parses; any other
    // date refuses the task.
    const auto end = nested(t.data.value("end", Json()));
    if (!end)
        return badRequest();
    if (end->is_object()) {
        const Json date = end->value("date", Json());
        if (!date.is_null()
            && !(date.is_string()
                && (date.get<std::string>().empty()
                    || RepeatRule::parseDate(fromStd(date.get<std::string>())))))
            return badRequest();
    }
    t.data["end"] = *end;
    // A missing amount counts as 0. The fee goes through a different range check from the money.
    const auto money = number(t.data.value("money", Json(0)));
    const auto fee = number(t.data.value("fee", Json(0)));
    if (!money || !AmountRule::inRangeNonNegative(*money) || !fee || !AmountRule::inRange(*fee))
        return badRequest();
    const Json bookValue = t.data.value("bookid", Json());
    // No book means -1, the user's own. An unreadable id becomes -2 instead, so that it is not
    // mistaken for the user's own book.
    const qint64 book = bookValue.is_null() ? -1 : integer(bookValue).value_or(-2);
    if (!Schedules::Bills::usableBook(db, userId, book))
        return fail(ErrorCode::kNotFound, QStringLiteral("账本不存在"));
    const qint64 from = integer(t.data.value("fromid", Json(-1))).value_or(-1);
    const qint64 target = integer(t.data.value("targetid", Json(-1))).value_or(-1);
    // A transfer needs two different accounts, both the user's. For other types the paying account
    // is optional and a target is not taken over: type 0 with fromid 0 and targetid 7 is stored
    // with -1 in both columns.
    const bool transfer = t.type == 2 || t.type == 3;
    if (transfer) {
        if (!Schedules::Bills::ownsAccount(db, userId, from)
            || !Schedules::Bills::ownsAccount(db, userId, target) || from == target)
            return fail(ErrorCode::kNotFound, QStringLiteral("账户不存在"));
        t.fromId = from;
        t.targetId = target;
    } else if (from > 0) {
        if (!Schedules::Bills::ownsAccount(db, userId, from))
            return fail(ErrorCode::kNotFound, QStringLiteral("账户不存在"));
        t.fromId = from;
    }
    return t;
}

// Creates a task when v has no id and edits the user's own task otherwise. Nothing is written
// until checkTask has passed.
Reply submit(Call &c)
{
    const auto v = object(c, "v");
    if (!v)
        return badRequest();
    auto checked = checkTask(c.db(), c.userId, *v);
    if (auto *refusal = std::get_if<Reply>(&checked))
        return *refusal;
    const CheckedTask &t = std::get<CheckedTask>(checked);
    // Taken once, so the row's times and the bills of this call share one moment.
    const qint64 now = nowSeconds();
    const Json idValue = v->value("id", Json());
    qint64 id = 0;
    if (idValue.is_null()) {
        id = c.db().nextId(QStringLiteral("repeat_tasks"), 1);
        // The app's creation time is kept when it is above 0 and at most a day (86400 seconds)
        // ahead of the server; otherwise the server's time is used.
        const qint64 created = integer(v->value("createtime", Json())).value_or(0);
        // run_through starts at the day before the start, so the first run still looks at the
        // start day itself: a start on the 10th stores the 9th.
        c.db().exec(
            QStringLiteral(
                "INSERT INTO repeat_tasks (id, user_id, pack_id, type, status, run_count, created_at, "
                "updated_at, from_id, target_id, run_through, data) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, "
                "?, ?)"),
            { id, c.userId, Schedules::Bills::newPackId(c.db()), t.type, kRunning,
                created > 0 && created <= now + 86400 ? created : now, now, t.fromId, t.targetId,
                t.start.addDays(-1).toString(Qt::ISODate), dumpJsonText(t.data) });
    } else {
        // An id that is unreadable or not the user's is refused instead of creating a new task.
        const auto given = integer(idValue);
        const std::optional<Row> old = given ? ownTask(c.db(), c.userId, *given) : std::nullopt;
        if (!old)
            return noTask();
        id = *given;
        // An edit counts for the bills still to come; a finished task whose
        // rule or end now allows more runs again.
        const int status = old->value(QStringLiteral("status")).toInt() == kSuspended ? kSuspended : kRunning;
        // run_through, run_count, pack_id and created_at stay as they were, so an edit does not
        // reopen days already dealt with, even when the start is moved back.
        c.db().exec(
            QStringLiteral("UPDATE repeat_tasks SET type = ?, status = ?, updated_at = ?, from_id = ?, "
                           "target_id = ?, data = ? WHERE id = ?"),
            { t.type, status, now, t.fromId, t.targetId, dumpJsonText(t.data), id });
    }
    // Must follow the write, since the run works from the stored row. For a task left suspended it
    // makes no bills.
    const Json bills = Schedules::runTask(c.db(), holidayTable(c.ctx.config), id, today(), now);
    return taskReply(c.db(), c.userId, id, bills);
}

Reply toggle(Call &c)
{
    const auto id = integer(c, "did");
    if (!id)
        return badRequest();
    const std::optional<Row> task = ownTask(c.db(), c.userId, *id);
    if (!task)
        return noTask();
    const int status = task->value(QStringLiteral("status")).toInt();
    const qint64 now = nowSeconds();
    // Stays empty when the task is being suspended, and taskReply then leaves the key out.
    Json bills = Json::array();
    if (status == kRunning) {
        c.db().exec(QStringLiteral("UPDATE repeat_tasks SET status = ?, updated_at = ? WHERE id = ?"),
            { kSuspended, now, *id });
    } else if (status == kSuspended) {
        // The days it was suspended are skipped; today's bill comes when due.
        const QDate yesterday = today().addDays(-1);
        const auto through = RepeatRule::parseDate(task->value(QStringLiteral("run_through")).toString());
        // Takes the later of the two days, so run_through never moves back. Suspended at the 3rd
        // and resumed on the 10th, it becomes the 9th; if it already stood at the 10th it stays
        // there, and today's bill is not made twice. An unreadable day counts as yesterday.
        const QDate from = through && *through > yesterday ? *through : yesterday;
        c.db().exec(QStringLiteral(
                        "UPDATE repeat_tasks SET status = ?, updated_at = ?, run_through = ? WHERE id = ?"),
            { kRunning, now, from.toString(Qt::ISODate), *id });
        // The new status and run_through must be stored by now, because runTask is given just the
        // id.
        bills = Schedules::runTask(c.db(), holidayTable(c.ctx.config), *id, today(), now);
    } else {
        return fail(ErrorCode::kBadRequest, QStringLiteral("任务已结束"));
    }
    return taskReply(c.db(), c.userId, *id, bills);
}

// The task goes; the bills it made stay, as ordinary bills.
Reply remove(Call &c)
{
    const auto id = integer(c, "did");
    if (!id)
        return badRequest();
    // Owner check and delete are one statement; a count of 0 means there was no such task of this
    // user.
    if (c.db().exec(
            QStringLiteral("DELETE FROM repeat_tasks WHERE id = ? AND user_id = ?"), { *id, c.userId })
        == 0)
        return noTask();
    return ok();
}

void install(OperationTable &t)
{
    const Access in = Access::SignedIn;
    // Only the list is registered as a read; the others change rows and need a write.
    t.add(QStringLiteral("repeat_task/list"), in, Store::Kind::Read, list);
    t.add(QStringLiteral("repeat_task/submit"), in, Store::Kind::Write, submit);
    t.add(QStringLiteral("repeat_task/toggle"), in, Store::Kind::Write, toggle);
    t.add(QStringLiteral("repeat_task/delete"), in, Store::Kind::Write, remove);
}
} // namespace

static const ModuleInstaller installer("repeat_tasks", install);

// Clears the plans as well, as the instalment code registers no hook of its own. A new per-user
// table of schedules needs its delete added here.
static const AccountHooks::OnUserDeleted eraseOnClose([](Sql &sql, const QString &userId) {
    sql.exec(QStringLiteral("DELETE FROM repeat_tasks WHERE user_id = ?"), { userId });
    sql.exec(QStringLiteral("DELETE FROM installments WHERE user_id = ?"), { userId });
});
