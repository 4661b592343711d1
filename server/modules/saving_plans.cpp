#include "common/json/json_field.h"
#include "common/money/decimal.h"
#include "common/records/bill.h"
#include "common/records/bill_extra.h"
#include "common/records/currency_extra.h"
#include "common/rules/saving_rule.h"
#include "common/time/clock.h"
#include "http/operation.h"
#include "modules/account_hooks.h"
#include "modules/bill_writes.h"
#include "modules/record_fields.h"
#include "modules/shelf_sql.h"
#include "store/migrations.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Saving plans and their deposits. A plan is kept as the fields the client
// sends (name, mode, rule, currency, remark, icon, colour) with the owner,
// order and times in columns of their own. A deposit may carry a transfer
// bill between two of the user's accounts, which the server makes, books on
// the balances and stores in the synchronised bill store.

namespace {
using namespace RecordFields;

static const MigrationSteps savingSteps {
    { 601, "saving plans",
        [](Sql &s) {
            s.exec(QStringLiteral("CREATE TABLE saving_plans (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, "
                                  "sort BIGINT NOT NULL, status BIGINT NOT NULL, created_at BIGINT NOT NULL, "
                                  "updated_at BIGINT NOT NULL, record TEXT NOT NULL)"));
            s.exec(QStringLiteral("CREATE INDEX saving_plans_user ON saving_plans (user_id)"));
            s.exec(QStringLiteral(
                "CREATE TABLE saving_deposits (id TEXT PRIMARY KEY, plan_id TEXT NOT NULL, user_id TEXT NOT "
                "NULL, amount DOUBLE PRECISION NOT NULL, time BIGINT NOT NULL, remark TEXT, bill_id "
                "BIGINT)"));
            s.exec(QStringLiteral("CREATE INDEX saving_deposits_plan ON saving_deposits (plan_id)"));
        } },
};

constexpr int kMaxText = 500;

// The texts of a checked list; none when it is empty.
std::optional<QStringList> textsOf(const Json &list)
{
    QStringList out;
    for (const Json &e : list)
        if (e.is_string())
            out << fromStd(e.get<std::string>());
    return out.isEmpty() ? std::nullopt : std::optional(out);
}

Reply noPlan()
{
    return fail(ErrorCode::kNotFound, QStringLiteral("计划不存在"));
}

// The client must read the rule back the way its list reads it: a plan it
// cannot read would vanish from its list.
bool ruleFits(const QString &mode, const Json &rule)
{
    if (!rule.is_object() || rule.size() > 20)
        return false;
    std::optional<SavingRule::DepositFields> f;
    try {
        f = SavingRule::read(mode, rule);
    } catch (const JsonFormatError &) {
        return false;
    }
    if (!f)
        return false;
    for (const double v : { f->amount, f->initialAmount, f->increment, f->min, f->max, f->total })
        if (!std::isfinite(v) || std::fabs(v) > BillWrites::kMaxMoney)
            return false;
    return SavingRule::scheduledPeriods(f->period) == f->period;
}

Json optionalText(const Call &c, const char *name)
{
    return c.has(name) ? Json(toStd(c.field(name))) : Json(nullptr);
}

Json planJson(const Row &r)
{
    Json rec = parseJsonOrDiscarded(r.value(QStringLiteral("record")).toString());
    if (!rec.is_object())
        rec = Json::object();
    Json p = Json::object();
    p["planid"] = toStd(r.value(QStringLiteral("id")).toString());
    p["userid"] = toStd(r.value(QStringLiteral("user_id")).toString());
    for (const char *key : { "name", "mode", "rule", "currency", "remark", "icon", "color" })
        p[key] = rec.value(key, Json());
    p["status"] = r.value(QStringLiteral("status")).toLongLong();
    p["createtime"] = r.value(QStringLiteral("created_at")).toLongLong();
    p["updatetime"] = r.value(QStringLiteral("updated_at")).toLongLong();
    p["sort"] = r.value(QStringLiteral("sort")).toLongLong();
    return p;
}

Json depositJson(const Row &r)
{
    const QVariant remark = r.value(QStringLiteral("remark"));
    const QVariant bill = r.value(QStringLiteral("bill_id"));
    return Json { { "transid", toStd(r.value(QStringLiteral("id")).toString()) },
        { "planid", toStd(r.value(QStringLiteral("plan_id")).toString()) },
        { "userid", toStd(r.value(QStringLiteral("user_id")).toString()) },
        { "amount", r.value(QStringLiteral("amount")).toDouble() },
        { "time", r.value(QStringLiteral("time")).toLongLong() },
        { "remark", remark.isNull() ? Json() : Json(toStd(remark.toString())) },
        { "billid", bill.isNull() ? Json() : Json(bill.toLongLong()) } };
}

const QString kPlanColumns = QStringLiteral("id, user_id, sort, status, created_at, updated_at, record");
const QString kDepositColumns = QStringLiteral("id, plan_id, user_id, amount, time, remark, bill_id");

std::optional<Row> ownPlan(Sql &db, const QString &userId, const QString &planId)
{
    if (planId.isEmpty())
        return std::nullopt;
    return db.one(
        QStringLiteral("SELECT %1 FROM saving_plans WHERE id = ? AND user_id = ?").arg(kPlanColumns),
        { planId, userId });
}

Reply list(Call &c)
{
    Json plans = Json::array();
    for (const Row &r :
        c.db().select(
            QStringLiteral("SELECT %1 FROM saving_plans WHERE user_id = ? ORDER BY sort, created_at DESC, id")
                .arg(kPlanColumns),
            { c.userId })) {
        Json p = planJson(r);
        Json deposits = Json::array();
        for (const Row &d :
            c.db().select(QStringLiteral("SELECT %1 FROM saving_deposits WHERE plan_id = ? ORDER BY time, id")
                              .arg(kDepositColumns),
                { r.value(QStringLiteral("id")) }))
            deposits.push_back(depositJson(d));
        p["transactions"] = std::move(deposits);
        plans.push_back(std::move(p));
    }
    return ok(Json { { "list", std::move(plans) } });
}

// A new plan (no "did") or a change of one: the plan becomes what is sent,
// a field not sent is none.
Reply submit(Call &c)
{
    const QString did = c.field("did");
    const QString name = c.field("name").trimmed();
    const QString mode = c.field("mode");
    const Json rule = parseJsonOrDiscarded(c.field("rule"));
    if (name.isEmpty() || name.size() > 100 || !ruleFits(mode, rule))
        return badRequest();
    Json record { { "name", toStd(name) }, { "mode", toStd(mode) }, { "rule", rule } };
    for (const char *key : { "currency", "remark", "icon", "color" }) {
        record[key] = optionalText(c, key);
        if (record[key].is_string() && fromStd(record[key].get<std::string>()).size() > kMaxText)
            return badRequest();
    }
    const qint64 now = nowSeconds();
    QString id = did;
    if (!did.isEmpty()) {
        if (!ownPlan(c.db(), c.userId, did))
            return noPlan();
        c.db().exec(QStringLiteral("UPDATE saving_plans SET record = ?, updated_at = ? WHERE id = ?"),
            { dumpJsonText(record), now, did });
    } else {
        id = QStringLiteral("sp") + QString::number(c.db().nextId(QStringLiteral("saving_plans"), 1));
        c.db().exec(QStringLiteral("INSERT INTO saving_plans (id, user_id, sort, status, created_at, "
                                   "updated_at, record) VALUES (?, ?, 0, 1, ?, ?, ?)"),
            { id, c.userId, now, now, dumpJsonText(record) });
    }
    return ok(planJson(*ownPlan(c.db(), c.userId, id)));
}

// The transfer bill of a deposit whose bill information names both
// accounts; none when it names neither. Refusals are answered through
// `refusal`.
std::optional<Json> depositBill(
    Call &c, const Json &info, double amount, qint64 time, const Json &remark, std::optional<Reply> &refusal)
{
    const Json outId = info.value("outAssetId", Json());
    const Json inId = info.value("inAssetId", Json());
    if (outId.is_null() && inId.is_null())
        return std::nullopt;
    if (!outId.is_number_integer() || !inId.is_number_integer()) {
        refusal = badRequest();
        return std::nullopt;
    }
    const qint64 from = outId.get<qint64>();
    const qint64 to = inId.get<qint64>();
    if (from == to) {
        refusal = badRequest();
        return std::nullopt;
    }
    if (!BillWrites::ownsAccount(c.db(), c.userId, from) || !BillWrites::ownsAccount(c.db(), c.userId, to)) {
        refusal = fail(ErrorCode::kNotFound, QStringLiteral("账户不存在"));
        return std::nullopt;
    }
    // The deposit panel sends null when no book is chosen: the default book.
    const Json bookValue = info.value("bookId", Json());
    const auto book = bookValue.is_null() ? std::optional<qint64>(-1) : integer(bookValue);
    if (!book) {
        refusal = badRequest();
        return std::nullopt;
    }
    if (!mayUseBook(c.db(), *book, c.userId)) {
        refusal = fail(ErrorCode::kNotFound, QStringLiteral("账本不存在"));
        return std::nullopt;
    }
    BillExtra extra;
    // In another currency the bill's amount is what leaves the debit
    // account; the deposit is what enters the credit one.
    double money = amount;
    if (const Json cur = info.value("currency", Json()); !cur.is_null()) {
        const auto values = BillWrites::currencyValues(cur);
        if (!values) {
            refusal = badRequest();
            return std::nullopt;
        }
        extra.curr = CurrencyExtra::fromJson(*values);
        money = (*values)["sv"].get<double>();
    }
    if (const Json tags = info.value("tags", Json()); !tags.is_null()) {
        const auto list = BillWrites::textList(tags, 100);
        if (!list) {
            refusal = badRequest();
            return std::nullopt;
        }
        extra.tagIDs = textsOf(*list);
    }
    Bill bill;
    if (const Json keys = info.value("images", Json()); !keys.is_null()) {
        const auto list = BillWrites::textList(keys, 30);
        if (!list) {
            refusal = badRequest();
            return std::nullopt;
        }
        bill.images = textsOf(*list);
    }
    auto nameOf = [&](qint64 id) {
        const Json a = BillWrites::accountOf(c.db(), c.userId, id);
        const Json name = a.value("name", Json());
        return name.is_string() ? std::optional(fromStd(name.get<std::string>())) : std::nullopt;
    };
    bill.id = BillWrites::newBillId(c.db());
    bill.userid = c.userId;
    bill.bookId = *book;
    bill.type = Bill::Transfer;
    if (remark.is_string())
        bill.remark = fromStd(remark.get<std::string>());
    bill.money = money;
    bill.status = Bill::StatusSynced;
    bill.time = time;
    bill.fromid = from;
    bill.targetid = to;
    bill.extra = extra;
    bill.fromact = nameOf(from);
    bill.targetact = nameOf(to);
    return bill.toJson();
}

Reply deposit(Call &c)
{
    const QString planId = c.field("did");
    // A plain double (NaN when missing or unreadable, which no check below
    // lets through) keeps the optimiser from seeing an unset optional here.
    const double amount = c.has("amount")
        ? number(Json(toStd(c.field("amount")))).value_or(std::numeric_limits<double>::quiet_NaN())
        : std::numeric_limits<double>::quiet_NaN();
    const auto time = integer(c, "time");
    const Json info = parseJsonOrDiscarded(c.field("billInfo"));
    if (!(amount > 0) || amount > BillWrites::kMaxMoney || !time || *time < 0 || !info.is_object())
        return badRequest();
    const double cents = fixedN(amount, 2);
    if (!(cents > 0))
        return badRequest();
    const Json remark = c.has("remark") ? Json(toStd(c.field("remark").trimmed())) : Json();
    if (remark.is_string() && fromStd(remark.get<std::string>()).size() > kMaxText)
        return badRequest();
    if (!ownPlan(c.db(), c.userId, planId))
        return noPlan();

    std::optional<Reply> refusal;
    std::optional<Json> bill = depositBill(c, info, cents, *time, remark, refusal);
    if (refusal)
        return *refusal;
    const qint64 now = nowSeconds();
    if (bill) {
        BillWrites::create(c.db(), c.userId, *bill, now);
        (*bill)["createtime"] = now;
        (*bill)["updatetime"] = now;
        BillWrites::applyBalance(c.db(), *bill, 1);
    }
    const QString id
        = QStringLiteral("st") + QString::number(c.db().nextId(QStringLiteral("saving_deposits"), 1));
    c.db().exec(
        QStringLiteral("INSERT INTO saving_deposits (id, plan_id, user_id, amount, time, remark, bill_id) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)"),
        { id, planId, c.userId, cents, *time,
            remark.is_string() ? QVariant(fromStd(remark.get<std::string>())) : QVariant(),
            bill ? QVariant((*bill)["id"].get<qint64>()) : QVariant() });
    const auto row = c.db().one(
        QStringLiteral("SELECT %1 FROM saving_deposits WHERE id = ?").arg(kDepositColumns), { id });
    Json data { { "transaction", depositJson(*row) } };
    if (bill)
        data["bill"] = *bill;
    return ok(data);
}

// Undoes a deposit's bill: off the balances and out of every device.
void dropDepositBill(Call &c, const QVariant &billId, qint64 now)
{
    if (billId.isNull())
        return;
    const auto bill = BillWrites::liveBill(c.db(), billId.toLongLong(), c.userId);
    if (!bill || bill->userId() != c.userId)
        return;
    BillWrites::applyBalance(c.db(), bill->body, -1);
    BillWrites::remove(c.db(), *bill, now);
}

Reply cancelDeposit(Call &c)
{
    const QString id = c.field("did");
    const auto row = id.isEmpty()
        ? std::nullopt
        : c.db().one(QStringLiteral("SELECT %1 FROM saving_deposits WHERE id = ? AND user_id = ?")
                         .arg(kDepositColumns),
            { id, c.userId });
    if (!row)
        return fail(ErrorCode::kNotFound, QStringLiteral("记录不存在"));
    dropDepositBill(c, row->value(QStringLiteral("bill_id")), nowSeconds());
    c.db().exec(QStringLiteral("DELETE FROM saving_deposits WHERE id = ?"), { id });
    return ok();
}

// Removes the plan and its deposits; "deleteBills" 1 also removes the bills
// the deposits made. Answers how many deposits went.
Reply deletePlan(Call &c)
{
    const QString planId = c.field("did");
    const QString flag = c.field("deleteBills");
    if (flag != QLatin1String("0") && flag != QLatin1String("1"))
        return badRequest();
    if (!ownPlan(c.db(), c.userId, planId))
        return noPlan();
    const std::vector<Row> deposits = c.db().select(
        QStringLiteral("SELECT %1 FROM saving_deposits WHERE plan_id = ?").arg(kDepositColumns), { planId });
    if (flag == QLatin1String("1")) {
        const qint64 now = nowSeconds();
        for (const Row &d : deposits)
            dropDepositBill(c, d.value(QStringLiteral("bill_id")), now);
    }
    c.db().exec(QStringLiteral("DELETE FROM saving_deposits WHERE plan_id = ?"), { planId });
    c.db().exec(QStringLiteral("DELETE FROM saving_plans WHERE id = ?"), { planId });
    return ok(Json { { "v", qint64(deposits.size()) } });
}

// The user's plans in the order sent; ids of no plan of theirs are passed over.
Reply reorder(Call &c)
{
    const auto ids = array(c, "v");
    if (!ids || ids->size() > 1000)
        return badRequest();
    for (const Json &id : *ids)
        if (!id.is_string())
            return badRequest();
    qint64 sort = 0;
    for (const Json &id : *ids)
        c.db().exec(QStringLiteral("UPDATE saving_plans SET sort = ? WHERE id = ? AND user_id = ?"),
            { sort++, fromStd(id.get<std::string>()), c.userId });
    return ok();
}

void install(OperationTable &t)
{
    t.add(QStringLiteral("saving/list"), Access::SignedIn, Store::Kind::Read, list);
    t.add(QStringLiteral("saving/submit"), Access::SignedIn, Store::Kind::Write, submit);
    t.add(QStringLiteral("saving/deposit"), Access::SignedIn, Store::Kind::Write, deposit);
    t.add(QStringLiteral("saving/canceldeposit"), Access::SignedIn, Store::Kind::Write, cancelDeposit);
    t.add(QStringLiteral("saving/delete"), Access::SignedIn, Store::Kind::Write, deletePlan);
    t.add(QStringLiteral("saving/reorder"), Access::SignedIn, Store::Kind::Write, reorder);
}
} // namespace

static const ModuleInstaller installer("saving_plans", install);

static const AccountHooks::OnUserDeleted eraseOnClose([](Sql &sql, const QString &userId) {
    sql.exec(QStringLiteral("DELETE FROM saving_deposits WHERE user_id = ?"), { userId });
    sql.exec(QStringLiteral("DELETE FROM saving_plans WHERE user_id = ?"), { userId });
});
