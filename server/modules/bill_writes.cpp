#include "modules/bill_writes.h"

#include "common/deploy/package.h"
#include "common/json/json_field.h"
#include "common/money/decimal.h"
#include "modules/money_account_rows.h"
#include "modules/record_fields.h"
#include "modules/shelf_sql.h"
#include "modules/sync_store.h"
#include "modules/user_profile.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <cmath>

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

// What a sub-bill (a refund, a reimbursement record) moves on its account:
// the converted amount when the bill was entered in another currency than
// the account's, else its amount.
double subBillAmount(const QString &accountCurrency, const Json &extra, double money)
{
    const auto it = extra.find("curr");
    if (it == extra.end() || !it->is_object())
        return money;
    const Json &curr = *it;
    const Json ss = curr.value("ss", Json());
    const Json ts = curr.value("ts", Json());
    const double tv = moneyOf(curr, "tv");
    const bool sameAsSource = ss.is_string() && fromStd(ss.get<std::string>()) == accountCurrency;
    if (!sameAsSource && ts.is_string() && tv > 0)
        return tv;
    return money;
}

struct Move {
    qint64 accountId;
    double amount; // in the account's currency, as the bill is made
    // A payment on a debt or loan: a debt's balance rises by it, a loan's
    // falls, any other account's stays.
    bool byDebtKind = false;
};

constexpr int kDebtReceive = 4, kDebtBorrow = 6, kDebtLend = 7, kDebtRepay = 9, kInterestExpense = 10,
              kInterestIncome = 11;
constexpr qint64 kStypeDebt = 51, kStypeLoan = 52;

std::vector<Move> effectOf(Sql &db, const QString &owner, const Json &bill)
{
    const double money = moneyOf(bill, "money");
    const Json extra = extraOf(bill);
    const qint64 asset = intOf(bill, "assetid", -1);
    switch (intOf(bill, "type", -1)) {
    case Spend:
    case Reimbursable:
        return { { asset, Decimal::sub(0, money) } };
    case Income:
    case kInterestIncome:
        return { { asset, money } };
    case kInterestExpense:
        return { { asset, Decimal::sub(0, money) } };
    // Debt acts: the debt or loan account is "assetid", the ordinary one the
    // money came from or went to.
    case kDebtReceive:
        return { { asset, money, true }, { intOf(bill, "targetid", -1), money } };
    case kDebtRepay:
        return { { asset, money, true }, { intOf(bill, "fromid", -1), Decimal::sub(0, money) } };
    case kDebtBorrow:
        return { { asset, Decimal::sub(0, money) }, { intOf(bill, "targetid", -1), money } };
    case kDebtLend:
        return { { asset, money }, { intOf(bill, "fromid", -1), Decimal::sub(0, money) } };
    case Transfer:
    case CreditRepay: {
        const double fee = moneyOf(extra, "transfee");
        const double out = fee > 0 ? Decimal::add(money, fee) : money;
        double in = fee < 0 ? Decimal::add(money, std::fabs(fee)) : money;
        if (const auto c = extra.find("curr"); c != extra.end() && c->is_object())
            in = moneyOf(*c, "tv");
        return { { intOf(bill, "fromid", -1), Decimal::sub(0, out) }, { intOf(bill, "targetid", -1), in } };
    }
    case Refund:
    case ReimbursementRecord:
        return { { asset, subBillAmount(accountCurrency(db, owner, asset), extra, money) } };
    default:
        return {};
    }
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

void applyBalance(Sql &db, const Json &bill, int sign)
{
    const Json u = bill.value("userid", Json());
    if (!u.is_string())
        return;
    const QString owner = fromStd(u.get<std::string>());
    for (const Move &m : effectOf(db, owner, bill)) {
        const std::optional<Row> r = accountRow(db, owner, m.accountId);
        if (!r || m.amount == 0)
            continue;
        Json record = parseJsonOrDiscarded(r->value(QStringLiteral("record")).toString());
        if (!record.is_object())
            continue;
        double amount = m.amount;
        if (m.byDebtKind) {
            const qint64 stype = intOf(record, "stype", 0);
            amount = stype == kStypeDebt ? amount : stype == kStypeLoan ? Decimal::sub(0, amount) : 0;
            if (amount == 0)
                continue;
        }
        const double was = moneyOf(record, "money");
        record["money"] = sign > 0 ? Decimal::add(was, amount) : Decimal::sub(was, amount);
        db.exec(QStringLiteral("UPDATE money_accounts SET record = ? WHERE id = ? AND user_id = ?"),
            { dumpJsonText(record), m.accountId, owner });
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
