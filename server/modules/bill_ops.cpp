#include "common/json/json_field.h"
#include "common/money/decimal.h"
#include "common/records/bill.h"
#include "common/time/clock.h"
#include "http/operation.h"
#include "modules/bill_writes.h"
#include "modules/category_catalogue.h"
#include "modules/record_fields.h"
#include "modules/shelf_sql.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

// Operations on bills the server applies across several of them: batch
// changes and deletions, reimbursements and their cancellation, refunds.
// Every bill they change, make or delete goes through the synchronised bill
// store, so each member's next pull brings it, and the balances of the
// accounts involved follow in the same transaction.

namespace {
using namespace RecordFields;
using BillWrites::StoredBill;

constexpr int kMaxBills = 2000;
constexpr int kMaxText = 500;

Reply noBill()
{
    return fail(ErrorCode::kNotFound, QStringLiteral("账单不存在"));
}

Reply othersBill()
{
    return fail(403, QStringLiteral("不能操作他人的账单"));
}

Reply noAccount()
{
    return fail(ErrorCode::kNotFound, QStringLiteral("账户不存在"));
}

// Distinct bill ids, in the order sent; none when malformed.
std::optional<std::vector<qint64>> idList(const Json &v)
{
    if (!v.is_array() || v.empty() || v.size() > size_t(kMaxBills))
        return std::nullopt;
    std::vector<qint64> out;
    QSet<qint64> seen;
    for (const Json &id : v) {
        const auto n = id.is_number_integer() ? std::optional<qint64>(id.get<qint64>()) : std::nullopt;
        if (!n)
            return std::nullopt;
        if (!seen.contains(*n)) {
            seen.insert(*n);
            out.push_back(*n);
        }
    }
    return out;
}

// Which category a bill type takes: 0 expense, 1 income, none for the rest.
std::optional<int> categoryKind(int type)
{
    switch (type) {
    case Bill::Spend:
    case Bill::Baoxiao:
    case Bill::Refund:
    case Bill::BaoxiaoRecord:
        return 0;
    case Bill::Income:
        return 1;
    default:
        return std::nullopt;
    }
}

// An id -> amount map of an extra ("rfds", "bxs") as an object, empty when absent.
Json idAmounts(const Json &extra, const char *key)
{
    const auto it = extra.find(key);
    return it != extra.end() && it->is_object() ? *it : Json::object();
}

void setIdAmounts(Json &extra, const char *key, const Json &map)
{
    if (map.empty())
        extra.erase(key);
    else
        extra[key] = map;
}

std::vector<qint64> idsOf(const Json &map)
{
    std::vector<qint64> out;
    for (auto it = map.begin(); it != map.end(); ++it)
        if (const auto id = fieldInt(fromStd(it.key())))
            out.push_back(*id);
    return out;
}

// The bills a request names, all live in books the caller is a member of;
// ids the server does not hold live are passed over. A bill of a book the
// caller cannot see refuses the whole request.
std::optional<std::vector<StoredBill>> namedBills(
    Sql &db, const QString &userId, const std::vector<qint64> &ids)
{
    std::vector<StoredBill> out;
    for (qint64 id : ids) {
        bool foreign = false;
        auto bill = BillWrites::liveBill(db, id, userId, &foreign);
        if (foreign)
            return std::nullopt;
        if (bill)
            out.push_back(std::move(*bill));
    }
    return out;
}

// ---- batch modify -----------------------------------------------------------

struct Changes {
    std::optional<Row> category;
    std::optional<qint64> book;
    std::optional<QString> remark;
    std::optional<qint64> time;
    std::optional<Json> tags; // an empty list clears them
    std::optional<qint64> flag;
};

std::optional<Changes> changesOf(Sql &db, const QString &userId, const Json &v, std::optional<Reply> &refusal)
{
    Changes out;
    if (!v.is_object()) {
        refusal = badRequest();
        return std::nullopt;
    }
    if (v.contains("category")) {
        const auto id = integer(v["category"]);
        out.category = id ? CategoryCatalogue::find(db, *id) : std::nullopt;
        if (!id || !out.category
            || !mayUseShelf(db, out.category->value(QStringLiteral("shelf")).toString(), userId)) {
            refusal = fail(ErrorCode::kNotFound, QStringLiteral("分类不存在"));
            return std::nullopt;
        }
    } else if (v.contains("book")) {
        const auto id = integer(v["book"]);
        if (!id) {
            refusal = badRequest();
            return std::nullopt;
        }
        if (!mayUseBook(db, *id, userId)) {
            refusal = fail(ErrorCode::kNotFound, QStringLiteral("账本不存在"));
            return std::nullopt;
        }
        out.book = *id;
    }
    if (v.contains("remark")) {
        if (!v["remark"].is_string() || fromStd(v["remark"].get<std::string>()).size() > kMaxText) {
            refusal = badRequest();
            return std::nullopt;
        }
        out.remark = fromStd(v["remark"].get<std::string>());
    }
    if (v.contains("time")) {
        out.time
            = v["time"].is_number_integer() ? std::optional<qint64>(v["time"].get<qint64>()) : std::nullopt;
        if (!out.time || *out.time < 0) {
            refusal = badRequest();
            return std::nullopt;
        }
    }
    if (v.contains("tags")) {
        out.tags = BillWrites::textList(v["tags"], 100);
        if (!out.tags) {
            refusal = badRequest();
            return std::nullopt;
        }
    }
    if (v.contains("flag")) {
        out.flag
            = v["flag"].is_number_integer() ? std::optional<qint64>(v["flag"].get<qint64>()) : std::nullopt;
        if (!out.flag || *out.flag < 0 || *out.flag > 3) {
            refusal = badRequest();
            return std::nullopt;
        }
    }
    if (!out.category && !out.book && !out.remark && !out.time && !out.tags && !out.flag) {
        refusal = badRequest();
        return std::nullopt;
    }
    return out;
}

// The account a bill is received on or paid from: ids above 0 must be the
// caller's own, others mean none.
std::optional<Reply> chosenAccount(const Call &c, std::optional<qint64> id, qint64 &account)
{
    if (!id)
        return badRequest();
    if (*id > 0) {
        if (!BillWrites::ownsAccount(c.db(), c.userId, *id))
            return noAccount();
        account = *id;
    }
    return std::nullopt;
}

Reply batchModify(Call &c)
{
    const auto ids = idList(parseJsonOrDiscarded(c.field("billIds")));
    if (!ids)
        return badRequest();
    std::optional<Reply> refusal;
    const auto changes = changesOf(c.db(), c.userId, parseJsonOrDiscarded(c.field("values")), refusal);
    if (!changes)
        return *refusal;
    auto bills = namedBills(c.db(), c.userId, *ids);
    if (!bills)
        return noBill();

    std::optional<qint64> targetBook = changes->book;
    std::optional<int> kind;
    Json category;
    if (changes->category) {
        targetBook = changes->category->value(QStringLiteral("bookid")).toLongLong();
        kind = changes->category->value(QStringLiteral("type")).toInt();
        category = CategoryCatalogue::categoryJson(*changes->category);
    }
    // Checked for every bill before any is written.
    for (const StoredBill &b : *bills) {
        // A member changes only their own bills.
        if (b.userId() != c.userId)
            return othersBill();
        const std::optional<int> takes = categoryKind(b.type());
        if (kind && takes && *takes != *kind)
            return badRequest(); // an expense category for an income, or the other way
        const bool moves = targetBook && *targetBook != b.bookId();
        // A bill that takes a category leaves its book only with one of the new book's.
        if (moves && takes && !changes->category)
            return badRequest();
    }
    const qint64 now = nowSeconds();
    for (StoredBill &b : *bills) {
        if (kind && categoryKind(b.type())) {
            b.body["cateid"] = category["id"];
            b.body["category"] = category;
        }
        if (changes->remark)
            b.body["remark"] = toStd(*changes->remark);
        if (changes->time)
            b.body["time"] = *changes->time;
        if (changes->tags || changes->flag) {
            Json extra = BillWrites::extraOf(b.body);
            if (changes->tags)
                extra["tags"] = changes->tags->empty() ? Json() : *changes->tags;
            if (changes->flag) {
                if (*changes->flag == 0)
                    extra.erase("flag");
                else
                    extra["flag"] = *changes->flag;
            }
            b.body["extra"] = extra;
        }
        BillWrites::save(c.db(), b, now, targetBook);
    }
    return ok();
}

// ---- batch delete -----------------------------------------------------------

// Ids of the refunds and reimbursement records hanging on a bill.
std::vector<qint64> subBillIds(const StoredBill &b)
{
    const Json extra = BillWrites::extraOf(b.body);
    std::vector<qint64> out = idsOf(idAmounts(extra, "rfds"));
    const qint64 oldRefund = parseAsInt(extra.value("refundid", Json(-1)), -1);
    if (oldRefund > 0 && parseAsDouble(extra.value("refundv", Json(0)), 0) > 0)
        out.push_back(oldRefund);
    if (b.type() == Bill::Baoxiao)
        for (qint64 id : idsOf(idAmounts(extra, "bxs")))
            out.push_back(id);
    return out;
}

// Takes a deleted refund or reimbursement record off the bill it belongs to.
void detachFromSource(StoredBill &source, const StoredBill &sub)
{
    Json extra = BillWrites::extraOf(source.body);
    const std::string key = std::to_string(sub.id);
    if (sub.type() == Bill::Refund) {
        Json refunds = idAmounts(extra, "rfds");
        refunds.erase(key);
        setIdAmounts(extra, "rfds", refunds);
        if (parseAsInt(extra.value("refundid", Json(-1)), -1) == sub.id) {
            extra["refundid"] = -1;
            extra["refundv"] = 0;
        }
    } else {
        Json records = idAmounts(extra, "bxs");
        records.erase(key);
        setIdAmounts(extra, "bxs", records);
    }
    source.body["extra"] = extra;
}

Reply batchDelete(Call &c)
{
    const auto ids = idList(parseJsonOrDiscarded(c.field("billIds")));
    if (!ids)
        return badRequest();
    auto named = namedBills(c.db(), c.userId, *ids);
    if (!named)
        return noBill();
    std::vector<StoredBill> doomed = std::move(*named);
    // A member deletes only their own bills.
    for (const StoredBill &b : doomed)
        if (b.userId() != c.userId)
            return othersBill();
    QSet<qint64> deleted;
    for (const StoredBill &b : doomed)
        deleted.insert(b.id);
    // A bill goes with its refunds and reimbursement records.
    const size_t selected = doomed.size();
    for (size_t i = 0; i < selected; ++i)
        for (qint64 subId : subBillIds(doomed[i])) {
            if (deleted.contains(subId))
                continue;
            if (auto sub = BillWrites::liveBill(c.db(), subId, c.userId)) {
                deleted.insert(subId);
                doomed.push_back(std::move(*sub));
            }
        }

    const qint64 now = nowSeconds();
    std::map<qint64, StoredBill> sources; // that stay, by id
    std::vector<qint64> sourceOrder;
    for (const StoredBill &b : doomed) {
        BillWrites::applyBalance(c.db(), b.body, -1);
        BillWrites::remove(c.db(), b, now);
        if (b.type() != Bill::Refund && b.type() != Bill::BaoxiaoRecord)
            continue;
        const Json extra = BillWrites::extraOf(b.body);
        const qint64 sourceId
            = parseAsInt(extra.value(b.type() == Bill::Refund ? "refundsid" : "bxsid", Json(-1)), -1);
        if (sourceId < 1 || deleted.contains(sourceId))
            continue;
        auto it = sources.find(sourceId);
        if (it == sources.end()) {
            auto source = BillWrites::liveBill(c.db(), sourceId, c.userId);
            if (!source)
                continue;
            it = sources.emplace(sourceId, std::move(*source)).first;
            sourceOrder.push_back(sourceId);
        }
        detachFromSource(it->second, b);
    }
    for (qint64 id : sourceOrder)
        BillWrites::save(c.db(), sources.at(id), now);
    return ok();
}

// ---- reimbursement ----------------------------------------------------------

// A bill the caller made themself, of one of `types`.
std::optional<Reply> checkOwnBill(const std::optional<StoredBill> &bill, bool foreign, const QString &userId,
    std::initializer_list<int> types)
{
    if (foreign || !bill)
        return noBill();
    if (bill->userId() != userId)
        return othersBill();
    if (std::find(types.begin(), types.end(), bill->type()) == types.end())
        return badRequest();
    return std::nullopt;
}

// "tags" and "images" as sent: a list, or the JSON null.
std::optional<Json> listOrNull(const Call &c, const char *name, int maxItems)
{
    if (!c.has(name))
        return Json();
    const Json v = parseJsonOrDiscarded(c.field(name));
    if (v.is_null() && c.field(name).trimmed() == QLatin1String("null"))
        return Json();
    const auto list = BillWrites::textList(v, maxItems);
    if (!list)
        return std::nullopt;
    return list->empty() ? Json() : *list;
}

// A bill that hangs on `source` (a refund or a reimbursement record): the
// source's book and category, the caller as its creator.
Json subBill(Sql &db, const StoredBill &source, int type, const QString &userId)
{
    Bill b;
    b.id = BillWrites::newBillId(db);
    b.userid = userId;
    b.bookId = source.bookId();
    b.type = type;
    b.status = Bill::StatusSynced;
    b.time = 0;
    Json j = b.toJson();
    // The source's category as stored, whatever form it came in.
    j["cateid"] = source.body.value("cateid", Json());
    j["category"] = source.body.value("category", Json());
    j["extra"] = Json::object();
    return j;
}

Json plainExtra()
{
    return Json { { "baoxiaoed", 0 }, { "baoxiaotime", 0 }, { "baoxiaov", -1 }, { "transfee", 0 } };
}

// Reimburses each bill of "v" (bill id -> {"money"} or {"curr"}) with a
// reimbursement record of that amount, received on the account "did".
// Answers the account and the changed and new bills.
Reply baoxiao(Call &c)
{
    const auto entries = object(c, "v");
    const auto time = integer(c, "bxtime");
    const auto tags = listOrNull(c, "tags", 100);
    const auto images = listOrNull(c, "images", 30);
    const Json remark = c.has("remark") ? Json(toStd(c.field("remark").trimmed())) : Json();
    if (!entries || entries->empty() || entries->size() > size_t(kMaxBills) || !time || *time < 0 || !tags
        || !images || (remark.is_string() && fromStd(remark.get<std::string>()).size() > kMaxText))
        return badRequest();
    qint64 account = -1;
    if (c.has("did")) {
        if (auto refusal = chosenAccount(c, integer(c, "did"), account))
            return *refusal;
    }

    struct Entry {
        StoredBill source;
        double money;
        std::optional<Json> curr;
    };
    std::vector<Entry> planned;
    QSet<qint64> seen;
    for (auto it = entries->begin(); it != entries->end(); ++it) {
        const auto id = fieldInt(fromStd(it.key()));
        const Json &value = it.value();
        if (!id || !value.is_object() || seen.contains(*id))
            return badRequest();
        seen.insert(*id);
        Entry e { {}, 0, std::nullopt };
        if (value.contains("curr")) {
            e.curr = BillWrites::currencyValues(value["curr"]);
            if (!e.curr || (*e.curr)["sv"].get<double>() < 0)
                return badRequest();
            e.money = (*e.curr)["sv"].get<double>();
        } else {
            const auto m = number(value.value("money", Json()));
            if (!m || *m < 0 || *m > BillWrites::kMaxMoney)
                return badRequest();
            e.money = fixedN(*m, 2);
        }
        bool foreign = false;
        auto source = BillWrites::liveBill(c.db(), *id, c.userId, &foreign);
        if (auto refusal = checkOwnBill(source, foreign, c.userId, { Bill::Baoxiao }))
            return *refusal;
        e.source = std::move(*source);
        planned.push_back(std::move(e));
    }

    const qint64 now = nowSeconds();
    Json sources = Json::array();
    Json records = Json::array();
    // The records of one reimbursement are one pack: the app lists a pack's
    // records by this id.
    const qint64 pack = BillWrites::newBillId(c.db());
    for (Entry &e : planned) {
        Json record = subBill(c.db(), e.source, Bill::BaoxiaoRecord, c.userId);
        record["packid"] = pack;
        Json extra = plainExtra();
        extra["bxsid"] = e.source.id;
        if (e.curr)
            extra["curr"] = *e.curr;
        extra["tags"] = *tags;
        record["extra"] = extra;
        record["money"] = e.money;
        record["time"] = *time;
        record["remark"] = remark;
        record["assetid"] = account;
        record["images"] = *images;
        BillWrites::create(c.db(), c.userId, record, now);
        record["createtime"] = now;
        record["updatetime"] = now;
        BillWrites::applyBalance(c.db(), record, 1);

        Json sourceExtra = BillWrites::extraOf(e.source.body);
        Json bxs = idAmounts(sourceExtra, "bxs");
        bxs[std::to_string(record["id"].get<qint64>())] = e.money;
        sourceExtra["bxs"] = bxs;
        e.source.body["extra"] = sourceExtra;
        BillWrites::save(c.db(), e.source, now);
        sources.push_back(e.source.body);
        records.push_back(std::move(record));
    }
    Json bills = std::move(sources);
    for (Json &r : records)
        bills.push_back(std::move(r));
    Json data { { "bills", std::move(bills) } };
    if (account > 0)
        data["asset"] = BillWrites::accountOf(c.db(), c.userId, account);
    return ok(data);
}

// Undoes every reimbursement of the bills in "v": their records are
// deleted and taken off the accounts that received them. Answers the ids of
// the bills changed.
Reply cancelBaoxiao(Call &c)
{
    const auto ids = idList(parseJsonOrDiscarded(c.field("v")));
    if (!ids)
        return badRequest();
    std::vector<StoredBill> bills;
    for (qint64 id : *ids) {
        bool foreign = false;
        auto bill = BillWrites::liveBill(c.db(), id, c.userId, &foreign);
        if (foreign)
            return noBill();
        if (!bill)
            continue;
        if (bill->userId() != c.userId)
            return othersBill();
        if (bill->type() == Bill::Baoxiao)
            bills.push_back(std::move(*bill));
    }
    const qint64 now = nowSeconds();
    Json changed = Json::array();
    for (StoredBill &b : bills) {
        Json extra = BillWrites::extraOf(b.body);
        const std::vector<qint64> recordIds = idsOf(idAmounts(extra, "bxs"));
        if (recordIds.empty())
            continue;
        for (qint64 recordId : recordIds) {
            // Only the caller's own records: a list naming another member's
            // would otherwise take money off their account.
            const auto record = BillWrites::liveBill(c.db(), recordId, c.userId);
            if (!record || record->type() != Bill::BaoxiaoRecord || record->userId() != c.userId)
                continue;
            BillWrites::applyBalance(c.db(), record->body, -1);
            BillWrites::remove(c.db(), *record, now);
        }
        extra.erase("bxs");
        b.body["extra"] = extra;
        BillWrites::save(c.db(), b, now);
        changed.push_back(b.id);
    }
    return ok(Json { { "list", std::move(changed) } });
}

// ---- refunds ----------------------------------------------------------------

// A refund of the bill "did", new or (with "billid") changed. Answers the
// source bill and the refund, in that order.
Reply refund(Call &c)
{
    const auto sourceId = integer(c, "did");
    const auto v = object(c, "v");
    if (!sourceId || !v)
        return badRequest();
    const auto money = number(v->value("money", Json()));
    const Json timeField = v->value("time", Json());
    const Json remark = v->value("remark", Json());
    if (!money || !(*money > 0) || *money > BillWrites::kMaxMoney || !timeField.is_number_integer()
        || timeField.get<qint64>() < 0 || (!remark.is_null() && !remark.is_string())
        || (remark.is_string() && fromStd(remark.get<std::string>()).size() > kMaxText))
        return badRequest();
    const double cents = fixedN(*money, 2);
    std::optional<Json> curr;
    if (const Json cur = v->value("currency", Json()); !cur.is_null()) {
        curr = BillWrites::currencyValues(cur);
        if (!curr)
            return badRequest();
    }
    Json tags;
    if (const Json t = v->value("tags", Json()); !t.is_null()) {
        const auto list = BillWrites::textList(t, 100);
        if (!list)
            return badRequest();
        tags = list->empty() ? Json() : *list;
    }
    Json images;
    if (const Json k = v->value("images", Json()); !k.is_null()) {
        const auto list = BillWrites::textList(k, 30);
        if (!list)
            return badRequest();
        images = list->empty() ? Json() : *list;
    }
    qint64 account = -1;
    if (const Json a = v->value("assetid", Json()); !a.is_null()) {
        if (auto refusal = chosenAccount(c, integer(a), account))
            return *refusal;
    }

    bool foreign = false;
    auto source = BillWrites::liveBill(c.db(), *sourceId, c.userId, &foreign);
    if (auto refusal = checkOwnBill(source, foreign, c.userId, { Bill::Spend, Bill::Baoxiao }))
        return *refusal;

    const qint64 now = nowSeconds();
    Json refundBill;
    std::optional<StoredBill> edited;
    if (const Json billId = v->value("billid", Json()); !billId.is_null()) {
        const auto id = integer(billId);
        if (!id)
            return badRequest();
        bool elsewhere = false;
        edited = BillWrites::liveBill(c.db(), *id, c.userId, &elsewhere);
        if (auto refusal = checkOwnBill(edited, elsewhere, c.userId, { Bill::Refund }))
            return *refusal;
        if (parseAsInt(BillWrites::extraOf(edited->body).value("refundsid", Json(-1)), -1) != *sourceId)
            return noBill();
        BillWrites::applyBalance(c.db(), edited->body, -1);
        refundBill = edited->body;
    } else {
        refundBill = subBill(c.db(), *source, Bill::Refund, c.userId);
    }
    Json extra = edited ? BillWrites::extraOf(refundBill) : plainExtra();
    extra["refundsid"] = *sourceId;
    if (curr)
        extra["curr"] = *curr;
    else
        extra.erase("curr");
    extra["tags"] = tags;
    refundBill["extra"] = extra;
    refundBill["money"] = cents;
    refundBill["time"] = timeField.get<qint64>();
    refundBill["remark"] = remark;
    refundBill["assetid"] = account;
    refundBill["images"] = images;
    const qint64 refundId = refundBill["id"].get<qint64>();
    if (edited) {
        edited->body = refundBill;
        BillWrites::save(c.db(), *edited, now);
        refundBill = edited->body;
    } else {
        BillWrites::create(c.db(), c.userId, refundBill, now);
        refundBill["createtime"] = now;
        refundBill["updatetime"] = now;
    }
    BillWrites::applyBalance(c.db(), refundBill, 1);

    Json sourceExtra = BillWrites::extraOf(source->body);
    Json refunds = idAmounts(sourceExtra, "rfds");
    refunds[std::to_string(refundId)] = cents;
    sourceExtra["rfds"] = refunds;
    source->body["extra"] = sourceExtra;
    BillWrites::save(c.db(), *source, now);
    return ok(Json { { "list", Json::array({ source->body, refundBill }) } });
}

void install(OperationTable &t)
{
    t.add(QStringLiteral("billbatch/modify"), Access::SignedIn, Store::Kind::Write, batchModify);
    t.add(QStringLiteral("billbatch/deletev2"), Access::SignedIn, Store::Kind::Write, batchDelete);
    t.add(QStringLiteral("baoxiao/baoxiao"), Access::SignedIn, Store::Kind::Write, baoxiao);
    t.add(QStringLiteral("baoxiao/cancelbaoxiao"), Access::SignedIn, Store::Kind::Write, cancelBaoxiao);
    t.add(QStringLiteral("bill/refund2"), Access::SignedIn, Store::Kind::Write, refund);
}
} // namespace

static const ModuleInstaller installer("bill_ops", install);
