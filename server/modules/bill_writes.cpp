#include "modules/bill_writes.h"

#include "common/deploy/package.h"
#include "common/json/json_field.h"
#include "common/money/decimal.h"
#include "common/records/bill.h"
#include "common/rules/bill_balance.h"
#include "modules/money_account_rows.h"
#include "modules/record_fields.h"
#include "modules/shelf_sql.h"
#include "modules/sync_store.h"
#include "modules/user_profile.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <cmath>
#include <map>

namespace BillWrites {

namespace {

qint64 intOf(const Json &bill, const char *key, qint64 fallback)
{
    const auto it = bill.find(key);
    return it == bill.end() ? fallback : parseAsInt(*it, fallback);
}

double moneyOf(const Json &v, const char *key)
{
    const auto it = v.find(key);
    return it == v.end() ? 0 : parseAsDouble(*it, 0);
}

std::optional<Row> accountRow(Sql &db, const QString &userId, qint64 accountId)
{
    if (accountId < 1)
        return std::nullopt;
    return db.one(QStringLiteral("SELECT %1 FROM money_accounts WHERE id = ? AND user_id = ?")
                      .arg(moneyAccountColumns()),
        { accountId, userId });
}

QString baseCurrencyOf(Sql &db, const QString &userId)
{
    const Json configs = userConfigsJson(db, userId);
    const auto it = configs.find("basecur");
    if (it != configs.end() && it->is_string() && !it->get<std::string>().empty())
        return fromStd(it->get<std::string>());
    return QString::fromLatin1(Package::kDefaultCurrency);
}

} // namespace

qint64 StoredBill::bookId() const
{
    return intOf(body, "bookid", -1);
}

int StoredBill::type() const
{
    return int(intOf(body, "type", -1));
}

QString StoredBill::userId() const
{
    const Json u = body.value("userid", Json());
    return u.is_string() ? fromStd(u.get<std::string>()) : QString();
}

std::optional<StoredBill> liveBill(Sql &db, qint64 id, const QString &userId, bool *foreign)
{
    if (foreign)
        *foreign = false;
    const std::optional<Row> r
        = db.one(QStringLiteral("SELECT shelf, body FROM sync_bill WHERE id = ? AND deleted = 0"), { id });
    if (!r)
        return std::nullopt;
    const QString shelf = r->value(QStringLiteral("shelf")).toString();
    if (!mayUseShelf(db, shelf, userId)) {
        if (foreign)
            *foreign = true;
        return std::nullopt;
    }
    Json body = parseJsonOrDiscarded(r->value(QStringLiteral("body")).toString());
    if (!body.is_object())
        return std::nullopt;
    return StoredBill { id, shelf, std::move(body) };
}

qint64 newBillId(Sql &db)
{
    for (;;) {
        const quint32 random = QRandomGenerator::system()->bounded(100000u) + 100000u;
        const qint64 id = QDateTime::currentMSecsSinceEpoch() * 1000000 + random;
        if (!db.one(QStringLiteral("SELECT id FROM sync_bill WHERE id = ?"), { id }))
            return id;
    }
}

Json extraOf(const Json &bill)
{
    const auto it = bill.find("extra");
    if (it == bill.end())
        return Json::object();
    if (it->is_object())
        return *it;
    if (it->is_string()) {
        Json parsed = parseJsonOrDiscarded(fromStd(it->get<std::string>()));
        if (parsed.is_object())
            return parsed;
    }
    return Json::object();
}

void save(Sql &db, StoredBill &bill, qint64 now, std::optional<qint64> bookId)
{
    bill.body["updatetime"] = std::max(intOf(bill.body, "updatetime", 0) + 1, now);
    bill.body["status"] = 1;
    if (bookId && *bookId != bill.bookId()) {
        bill.body["bookid"] = *bookId;
        // The default book -1 is its creator's own.
        bill.shelf = shelfOf(*bookId, bill.userId());
    }
    SyncStore::touchBill(db, bill.id, bill.shelf, bill.body, false, now);
}

void create(Sql &db, const QString &userId, Json body, qint64 now)
{
    body["userid"] = toStd(userId);
    body["status"] = 1;
    body["createtime"] = now;
    body["updatetime"] = now;
    const qint64 id = body["id"].get<qint64>();
    SyncStore::touchBill(db, id, shelfOf(intOf(body, "bookid", -1), userId), body, false, now);
}

void remove(Sql &db, const StoredBill &bill, qint64 now)
{
    SyncStore::touchBill(db, bill.id, bill.shelf, bill.body, true, now);
}

void applyBalance(Sql &db, const Json &body, int sign, qint64 holding)
{
    std::optional<Bill> bill;
    try {
        bill = Bill::fromJson(body);
    } catch (const std::exception &) {
        return; // not a bill the app could read: it moves nothing
    }
    if (!bill || bill->userid.isEmpty())
        return;
    const QString owner = bill->userid;
    // Only the creator's own accounts, read once per call.
    std::map<qint64, std::optional<Json>> records;
    auto recordOf = [&](qint64 id) -> std::optional<Json> & {
        auto it = records.find(id);
        if (it == records.end()) {
            std::optional<Json> record;
            if (const std::optional<Row> r = accountRow(db, owner, id)) {
                Json j = parseJsonOrDiscarded(r->value(QStringLiteral("record")).toString());
                if (j.is_object())
                    record = std::move(j);
            }
            it = records.emplace(id, std::move(record)).first;
        }
        return it->second;
    };
    QString base;
    const BillBalance::AccountLookup lookup = [&](qint64 id) -> std::optional<BillBalance::AccountFacts> {
        const std::optional<Json> &record = recordOf(id);
        if (!record)
            return std::nullopt;
        const Json c = record->value("currency", Json());
        QString currency;
        if (c.is_string() && !c.get<std::string>().empty()) {
            currency = fromStd(c.get<std::string>());
        } else {
            if (base.isEmpty())
                base = baseCurrencyOf(db, owner);
            currency = base;
        }
        return BillBalance::AccountFacts { currency, int(intOf(*record, "stype", 0)) };
    };
    const std::vector<BillBalance::Move> moves
        = sign > 0 ? BillBalance::forNew(*bill, lookup) : BillBalance::forDelete(*bill, lookup);
    for (const BillBalance::Move &m : moves) {
        std::optional<Json> &record = recordOf(m.accountId);
        if (!record || m.amount == 0 || m.accountId == holding)
            continue;
        (*record)["money"] = Decimal::add(moneyOf(*record, "money"), m.amount);
        db.exec(QStringLiteral("UPDATE money_accounts SET record = ? WHERE id = ? AND user_id = ?"),
            { dumpJsonText(*record), m.accountId, owner });
    }
}

Json accountOf(Sql &db, const QString &userId, qint64 accountId)
{
    const std::optional<Row> r = accountRow(db, userId, accountId);
    return r ? moneyAccountJson(*r) : Json();
}

bool ownsAccount(Sql &db, const QString &userId, qint64 accountId)
{
    return accountRow(db, userId, accountId).has_value();
}

QString accountCurrency(Sql &db, const QString &userId, qint64 accountId)
{
    const Json a = accountOf(db, userId, accountId);
    const Json c = a.is_object() ? a.value("currency", Json()) : Json();
    if (c.is_string() && !c.get<std::string>().empty())
        return fromStd(c.get<std::string>());
    return baseCurrencyOf(db, userId);
}

std::optional<Json> currencyValues(const Json &v)
{
    if (!v.is_object())
        return std::nullopt;
    Json out = Json::object();
    for (const char *code : { "ss", "ts", "bs" }) {
        const Json c = v.value(code, Json());
        if (!c.is_null() && (!c.is_string() || c.get<std::string>().size() > 10))
            return std::nullopt;
        out[code] = c;
    }
    for (const char *amount : { "sv", "tv", "bv" }) {
        const auto n = RecordFields::number(v.value(amount, Json(0)));
        if (!n || std::fabs(*n) > kMaxMoney)
            return std::nullopt;
        out[amount] = fixedN(*n, 2);
    }
    return Json { { "ss", out["ss"] }, { "sv", out["sv"] }, { "ts", out["ts"] }, { "tv", out["tv"] },
        { "bs", out["bs"] }, { "bv", out["bv"] } };
}

std::optional<Json> textList(const Json &v, int maxItems)
{
    if (!v.is_array() || int(v.size()) > maxItems)
        return std::nullopt;
    for (const Json &t : v)
        if (!t.is_string() || t.get<std::string>().empty() || t.get<std::string>().size() > 300)
            return std::nullopt;
    return v;
}

} // namespace BillWrites
