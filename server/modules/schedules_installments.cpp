/*
 * Answers the signed-in operations that list, create, adjust, pay off early and delete instalment
 * plans, and gives other modules the plans of one card. A plan is a row whose columns hold owner,
 * card, status and the number of periods billed, while its JSON record holds the totals, the start
 * and the split rules. What is still owed is not stored but worked out from these by remaining,
 * whenever planJson builds a reply. A new plan passes checkPlan, is inserted and then billed by
 * Schedules::runPlan; prepay instead makes its two bills here and closes the plan.
 */
#include "common/money/amount_rule.h"
#include "common/money/decimal.h"
#include "common/rules/instalment_rule.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "http/operation.h"
#include "modules/record_fields.h"
#include "modules/schedules.h"

#include <cmath>
#include <variant>

// Instalment plans: a credit-card purchase paid off in monthly periods. The
// server makes each period's bill when its day comes (Schedules::runPlan),
// with the shares of the app's split rules; a prepayment ends the plan with
// an expense of what is left and the repayment.

namespace {
using namespace RecordFields;
using namespace InstalmentRule;

constexpr int kRunning = 1;
// The status prepay leaves behind. It differs from kRunning, so a second prepayment is refused and
// the runs make no more bills.
constexpr int kFinished = -1;
constexpr int kMaxPeriods = 9999; // the app takes four digits
constexpr double kMaxAmount = AmountRule::kMaxAmount;

Reply noPlan()
{
    return fail(ErrorCode::kNotFound, QStringLiteral("分期不存在"));
}

Reply noAccount()
{
    return fail(ErrorCode::kNotFound, QStringLiteral("账户不存在"));
}

// planJson reads every one of these columns by name, so any query whose rows go to it must select
// this list.
const QString kPlanColumns
    = QStringLiteral("id, user_id, pack_id, asset_id, status, done, created_at, updated_at, record");

// Missing, unreadable or non-object data gives an empty object, so callers can look up keys
// without further checks. The result is a copy: a change to it has to be put back into the record.
Json dataOf(const Json &record)
{
    const auto it = record.find("data");
    const auto d = it == record.end() ? std::optional<Json>() : nested(*it);
    return d && d->is_object() ? *d : Json::object();
}

// A missing key and a value that is not text both give an empty string.
QString textIn(const Json &map, const char *key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? fromStd(it->get<std::string>()) : QString();
}

// The fallback stands in for a missing key and for an unreadable value alike.
qint64 intIn(const Json &map, const char *key, qint64 fallback)
{
    const auto it = map.find(key);
    return it == map.end() ? fallback : integer(*it).value_or(fallback);
}

double numberIn(const Json &map, const char *key)
{
    const auto it = map.find(key);
    return it == map.end() ? 0 : number(*it).value_or(0);
}

// What is left of the principal and the fee after `done` periods, in cents.
std::pair<qint64, qint64> remaining(const Json &record, qint64 done)
{
    const Json data = dataOf(record);
    // A prepayment does not advance done, so without this test a plan paid off early would still
    // show its unbilled periods as owed.
    if (intIn(data, "prepay", 0) > 0)
        return { 0, 0 };
    // Totals enter the split as whole cents, 1200.50 as 120050, which keeps fractions of a cent
    // out of the sums. The cast to int relies on checkPlan having limited the number of periods to
    // kMaxPeriods.
    const Owed owed = owedAfter(int(intIn(record, "totalcount", 0)), intIn(record, "starttime", 0),
        textIn(data, "lefttype"), textIn(data, "feetype"), toCents(numberIn(record, "totalmoney")),
        toCents(numberIn(record, "totalfee")), done);
    return { owed.principal, owed.fee };
}

// Starts from the stored record and lays the columns over it, so where both have a value, such as
// status or count, the column wins.
Json planJson(Sql &db, const Row &r)
{
    Json plan = parseJsonOrDiscarded(r.value(QStringLiteral("record")).toString());
    if (!plan.is_object())
        plan = Json::object();
    const QString userId = r.value(QStringLiteral("user_id")).toString();
    const qint64 done = r.value(QStringLiteral("done")).toLongLong();
    // Worked out before money and fee are set in the plan below, from the totals in the record and
    // the periods done.
    const auto [money, fee] = remaining(plan, done);
    Json data = dataOf(plan);
    const qint64 asset = r.value(QStringLiteral("asset_id")).toLongLong();
    const auto name = Schedules::Bills::accountName(db, userId, asset);
    // The card's name is looked up for each reply, so a renamed card shows its present name;
    // without such an account it is null.
    data["asset"] = name ? Json(toStd(*name)) : Json();
    plan["id"] = r.value(QStringLiteral("id")).toLongLong();
    plan["userid"] = toStd(userId);
    plan["assetid"] = asset;
    plan["createtime"] = r.value(QStringLiteral("created_at")).toLongLong();
    plan["updatetime"] = r.value(QStringLiteral("updated_at")).toLongLong();
    // The periods already billed, as opposed to totalcount, the periods agreed.
    plan["count"] = done;
    // Money and fee are what is left, not the totals: 80000 cents still owed are sent as 800.0.
    plan["money"] = double(money) / 100;
    plan["fee"] = double(fee) / 100;
    plan["status"] = r.value(QStringLiteral("status")).toLongLong();
    plan["packid"] = r.value(QStringLiteral("pack_id")).toLongLong();
    plan["data"] = data;
    return plan;
}

std::optional<Row> ownPlan(Sql &db, const QString &userId, qint64 id)
{
    return db.one(
        QStringLiteral("SELECT %1 FROM installments WHERE id = ? AND user_id = ?").arg(kPlanColumns),
        { id, userId });
}

// Reads the row again after the handler's writes, so the reply shows the stored result. The row is
// dereferenced unchecked, so the caller must have found or inserted it in the same call.
Reply planReply(Sql &db, const QString &userId, qint64 id, const Json &bills)
{
    Json data { { "install", planJson(db, *ownPlan(db, userId, id)) } };
    if (!bills.empty())
        data["bills"] = bills;
    return ok(data);
}

Reply list(Call &c)
{
    Json out = Json::array();
    for (const Row &r : c.db().select(
             QStringLiteral("SELECT %1 FROM installments WHERE user_id = ? ORDER BY created_at DESC, id DESC")
                 .arg(kPlanColumns),
             { c.userId }))
        out.push_back(planJson(c.db(), r));
    return ok(Json { { "list", out } });
}

// The plan as it will be kept, or the refusal: whole periods, a principal
// above 0, no negative fee, split rules the app knows, the user's own card
// and a category of a book the user may write to.
std::variant<Json, Reply> checkPlan(Sql &db, const QString &userId, const Json &v)
{
    const auto data = nested(v.value("data", Json()));
    const auto count = integer(v.value("totalcount", Json()));
    const auto money = number(v.value("totalmoney", Json()));
    // A missing fee counts as 0.
    const auto fee = number(v.value("totalfee", Json(0)));
    const auto start = integer(v.value("starttime", Json()));
    // The optionals are tested before they are dereferenced, so the order inside this condition
    // must be kept.
    if (!data || !data->is_object() || !count || *count < 1 || *count > kMaxPeriods || !money || *money <= 0
        || *money > kMaxAmount || !fee || *fee < 0 || *fee > kMaxAmount || !start || *start <= 0
        || *start > 253402300799)
        return badRequest();
    Json d = *data;
    // The split in remaining works from these two names, so a plan with an unknown one must not be
    // stored.
    if (!knownLeftType(textIn(d, "lefttype")) || !knownFeeType(textIn(d, "feetype")))
        return badRequest();
    const auto category = nested(d.value("category", Json()));
    if (!category)
        return badRequest();
    // A category without a readable bookid counts as belonging to the user's own book, -1.
    if (category->is_object() && !Schedules::Bills::usableBook(db, userId, intIn(*category, "bookid", -1)))
        return fail(ErrorCode::kNotFound, QStringLiteral("账本不存在"));
    d["category"] = *category;
    // prepay is the mark that makes remaining answer 0, so one sent along with a new plan would
    // hide the whole debt. The asset name is dropped because planJson fills it in afresh.
    d.erase("prepay");
    d.erase("asset");
    // The card is optional: an id of 0 or below, or an unreadable one, is stored as -1, and just a
    // positive one has to be the user's.
    const qint64 asset = integer(v.value("assetid", Json(-1))).value_or(-1);
    if (asset > 0 && !Schedules::Bills::ownsAccount(db, userId, asset))
        return noAccount();
    // Begins as a copy of what was sent, so keys not handled here are kept in the record; the
    // checked values then replace their raw forms.
    Json plan = v;
    plan["totalcount"] = *count;
    // Stored rounded to cents, so the amounts shown agree with those the split works on.
    plan["totalmoney"] = double(toCents(*money)) / 100;
    plan["totalfee"] = double(toCents(*fee)) / 100;
    plan["starttime"] = *start;
    plan["assetid"] = asset > 0 ? asset : -1;
    // Defaults to 1 when it is missing, unlike in config, where a missing flag turns it off. Any
    // value other than 1 becomes 0.
    plan["incount"] = intIn(v, "incount", 1) == 1 ? 1 : 0;
    plan["data"] = d;
    return plan;
}

// Only creates: an id inside v is not looked at, and the row gets a new one.
Reply submit(Call &c)
{
    const auto v = object(c, "v");
    if (!v)
        return badRequest();
    auto checked = checkPlan(c.db(), c.userId, *v);
    if (auto *refusal = std::get_if<Reply>(&checked))
        return *refusal;
    const Json &plan = std::get<Json>(checked);
    const qint64 now = nowSeconds();
    const qint64 id = c.db().nextId(QStringLiteral("installments"), 1);
    // The card is stored twice, in the record and in asset_id, the column that plansOfCard filters
    // by and replies read from. done starts at 0, so no period counts as billed yet.
    c.db().exec(QStringLiteral("INSERT INTO installments (id, user_id, pack_id, asset_id, status, done, "
                               "created_at, updated_at, record) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?)"),
        { id, c.userId, Schedules::Bills::newPackId(c.db()), plan["assetid"].get<qint64>(), kRunning, now,
            now, dumpJsonText(plan) });
    // The periods already due are billed at once; the rest by the day's run.
    const Json bills = Schedules::runPlan(c.db(), id, fromSeconds(now).date(), now);
    return planReply(c.db(), c.userId, id, bills);
}

// Replaces the whole record, so callers must build on the stored one. It filters by id alone, so
// they must also have checked the owner through ownPlan.
void saveRecord(Sql &db, qint64 id, const Json &record, qint64 now)
{
    db.exec(QStringLiteral("UPDATE installments SET record = ?, updated_at = ? WHERE id = ?"),
        { dumpJsonText(record), now, id });
}

// Changes the two counting flags and nothing else. No amount or due day is touched, so no run
// follows and the reply carries no bills.
Reply config(Call &c)
{
    const auto id = integer(c, "did");
    const auto v = object(c, "v");
    if (!id || !v)
        return badRequest();
    const std::optional<Row> row = ownPlan(c.db(), c.userId, *id);
    if (!row)
        return noPlan();
    Json record = parseJsonOrDiscarded(row->value(QStringLiteral("record")).toString());
    if (!record.is_object())
        record = Json::object();
    Json data = dataOf(record);
    record["incount"] = intIn(*v, "incount", 0) == 1 ? 1 : 0;
    // Off is stored as null here, while incount above uses 0.
    data["feeincount"] = intIn(*v, "feeincount", 0) == 1 ? Json(1) : Json();
    record["data"] = data;
    saveRecord(c.db(), *id, record, nowSeconds());
    return planReply(c.db(), c.userId, *id, Json::array());
}

// A conversion the app sends with a prepayment ({"ss", "sv", "ts", "tv",
// "bs", "bv"}); absent is none, anything but an object with a source value
// is refused.
std::optional<std::optional<Json>> conversion(const Json &v, const char *key)
{
    // The outer optional tells whether the request is acceptable, the inner one whether there is a
    // conversion. An absent key therefore returns a filled outer with an empty inner, and a bad
    // one returns nullopt.
    const auto it = v.find(key);
    if (it == v.end() || it->is_null())
        return std::optional<Json>();
    const auto c = nested(*it);
    if (!c || !c->is_object() || !number(c->value("sv", Json())))
        return std::nullopt;
    return std::optional<Json>(*c);
}

// Pays off the rest at once: an expense of the remaining principal on the
// card and the repayment into it; the plan ends and bills no more periods.
Reply prepay(Call &c)
{
    const auto v = object(c, "v");
    if (!v)
        return badRequest();
    const auto id = integer(v->value("dataid", Json()));
    const auto time = integer(v->value("time", Json()));
    const auto money = number(v->value("money", Json(0)));
    const auto fee = number(v->value("fee", Json(0)));
    // A missing book is the user's own, -1; an unreadable one becomes -2, so that it is not taken
    // for it.
    const qint64 book = integer(v->value("bookid", Json(-1))).value_or(-2);
    const qint64 from = integer(v->value("fromid", Json(-1))).value_or(-1);
    const auto spend = conversion(*v, "spendCurrency");
    const auto transfer = conversion(*v, "transferCurrency");
    // A repayment of 0 is accepted, a negative one is not. For spend and transfer this tests the
    // outer optional, so it catches malformed conversions but not absent ones.
    if (!id || !time || *time <= 0 || !money || *money < 0 || *money > kMaxAmount || !fee || *fee < 0
        || *fee > kMaxAmount || !spend || !transfer)
        return badRequest();
    const std::optional<Row> row = ownPlan(c.db(), c.userId, *id);
    if (!row)
        return noPlan();
    // Stops a second prepayment, which would make the closing pair of bills again.
    if (row->value(QStringLiteral("status")).toInt() != kRunning)
        return fail(ErrorCode::kBadRequest, QStringLiteral("分期已结束"));
    const qint64 asset = row->value(QStringLiteral("asset_id")).toLongLong();
    // The repayment moves money from this account to the card, so the two must differ.
    if (!Schedules::Bills::ownsAccount(c.db(), c.userId, from) || from == asset)
        return noAccount();
    if (!Schedules::Bills::usableBook(c.db(), c.userId, book))
        return fail(ErrorCode::kNotFound, QStringLiteral("账本不存在"));

    // Unlike config, which carries on with an empty record, this refuses: what is left to pay
    // could not be worked out from one.
    Json record = parseJsonOrDiscarded(row->value(QStringLiteral("record")).toString());
    if (!record.is_object())
        return fail(ErrorCode::kServer, QStringLiteral("分期数据错误"));
    const qint64 now = nowSeconds();
    const qint64 pack = row->value(QStringLiteral("pack_id")).toLongLong();
    // Must be read before prepay is set in the record, after which remaining answers 0. The
    // remaining fee is dropped: the fee that gets billed is the one sent with the request.
    const auto [principal, interest] = remaining(record, row->value(QStringLiteral("done")).toLongLong());
    Q_UNUSED(interest)
    const Json data = dataOf(record);
    const QString remark = textIn(*v, "remark").trimmed();
    const std::optional<QStringList> images = Schedules::Bills::texts(v->value("images", Json()));
    const auto accountName
        = [&](qint64 account) { return Schedules::Bills::accountName(c.db(), c.userId, account); };

    // This amount comes from the plan, while the repayment's comes from the request, so the two
    // may differ. With 800.00 left and 780 sent, the expense is 800.00 and the repayment 780.00.
    Bill expense = Schedules::Bills::base(c.db(), c.userId, book, Bill::Spend, *time, now);
    expense.money = double(principal) / 100;
    expense.assetid = asset;
    expense.fromact = accountName(asset);
    expense.cateid = intIn(data, "cateid", -1);
    expense.category = Schedules::Bills::category(data.value("category", Json()));
    BillExtra spendExtra = Schedules::Bills::extra(0.0, std::nullopt, 0);
    if (*spend)
        spendExtra.curr = CurrencyExtra::fromJson(**spend);
    expense.extra = spendExtra;

    Bill repay = Schedules::Bills::base(c.db(), c.userId, book, Bill::CreditRepay, *time, now);
    // With a conversion the repayment is what left the paying account.
    repay.money = *transfer ? Decimal::forceDigital(number((**transfer)["sv"]).value_or(0))
                            : double(toCents(*money)) / 100;
    repay.fromid = from;
    repay.targetid = asset;
    repay.fromact = accountName(from);
    repay.targetact = accountName(asset);
    // The fee travels in the extra record and is not added to the money: 500 with a fee of 5 stays
    // a repayment of 500.
    BillExtra repayExtra = Schedules::Bills::extra(double(toCents(*fee)) / 100, std::nullopt, 0);
    if (*transfer)
        repayExtra.curr = CurrencyExtra::fromJson(**transfer);
    repay.extra = repayExtra;

    Json bills = Json::array();
    // Both bills take the plan's pack id and platform mark, and the remark and images of the
    // request. An empty remark leaves the default from base in place.
    for (Bill *made : { &expense, &repay }) {
        if (!remark.isEmpty())
            made->remark = remark;
        made->images = images;
        made->packId = pack;
        made->platform = Bill::PlatformInstallment;
        // Converted once, so the app receives the same JSON that was stored.
        const Json bill = made->toJson();
        Schedules::Bills::store(c.db(), c.userId, bill, now);
        bills.push_back(bill);
    }
    Json newData = data;
    // The time was checked to be above 0, which is what remaining tests for, so from here on the
    // plan shows nothing left.
    newData["prepay"] = *time;
    record["data"] = newData;
    saveRecord(c.db(), *id, record, now);
    // Needed besides the prepay mark: the mark clears what is shown as owed, the status stops
    // further billing. It comes after both bills have been stored.
    c.db().exec(QStringLiteral("UPDATE installments SET status = ? WHERE id = ?"), { kFinished, *id });
    return planReply(c.db(), c.userId, *id, bills);
}

// The plan goes; the bills it made stay, as ordinary bills.
Reply remove(Call &c)
{
    const auto id = integer(c, "did");
    if (!id)
        return badRequest();
    // The owner is part of the condition, so another user's plan is left alone and answered like a
    // missing one.
    if (c.db().exec(
            QStringLiteral("DELETE FROM installments WHERE id = ? AND user_id = ?"), { *id, c.userId })
        == 0)
        return noPlan();
    return ok();
}

} // namespace

// Has to stand outside the unnamed namespace to be callable from other modules, yet needs planJson
// from inside it. Finished plans are included, as status is not filtered.
Json Schedules::plansOfCard(Sql &db, const QString &userId, qint64 accountId)
{
    Json out = Json::array();
    for (const Row &r :
        db.select(QStringLiteral("SELECT %1 FROM installments WHERE user_id = ? AND asset_id = ? "
                                 "ORDER BY created_at, id")
                      .arg(kPlanColumns),
            { userId, accountId }))
        out.push_back(planJson(db, r));
    return out;
}

namespace {

void install(OperationTable &t)
{
    const Access in = Access::SignedIn;
    // The list changes nothing and is registered as a read; the operations below it write.
    t.add(QStringLiteral("installment/list"), in, Store::Kind::Read, list);
    t.add(QStringLiteral("installment/submit"), in, Store::Kind::Write, submit);
    t.add(QStringLiteral("installment/config"), in, Store::Kind::Write, config);
    t.add(QStringLiteral("installment/prepay"), in, Store::Kind::Write, prepay);
    t.add(QStringLiteral("installment/delete"), in, Store::Kind::Write, remove);
}
} // namespace

static const ModuleInstaller installer("installments", install);
