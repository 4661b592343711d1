/*
 * Serves the asset and asset_group requests: listing, saving, ordering, finishing and deleting a
 * user's money accounts and the groups they sit in. Each handler checks its request fields, finds
 * rows by the signed-in user's id and answers through accountJson or groupJson. The handlers keep
 * nothing between calls; the two tables created here are what they share. submit is the widest
 * path: it settles group, status, order and record, may book an adjustment or opening bill, and
 * only then writes the account row. The static objects at the end hook the handlers and the
 * clean-up for a deleted user into the server.
 */
#include "app/server.h"
#include "common/catalogue/default_category_catalogue.h"
#include "common/records/bill.h"
#include "common/rules/balance_adjustment.h"
#include "common/rules/bill_balance.h"
#include "common/time/clock.h"
#include "http/operation.h"
#include "modules/account_bills.h"
#include "modules/account_hooks.h"
#include "modules/bill_writes.h"
#include "modules/category_seed.h"
#include "modules/money_account_rows.h"
#include "modules/record_fields.h"
#include "modules/schedules.h"
#include "modules/shelf_sql.h"
#include "store/migrations.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

#include <cmath>
#include <cstdlib>

// Accounts of money (cash, cards, credit with statement and repayment days,
// debts and loans) and the user's groups of them. An account is kept as the
// record the client sends, with the columns the server decides on (owner,
// order, visibility, group) beside it and written back over it on the way out.

namespace {
using namespace RecordFields;

// Account ids are numbers that submit draws itself, while group ids are kept as text. No foreign
// key ties group_id to a group, so groupDelete has to clear it on the accounts by hand.
static const MigrationSteps moneyAccountSteps {
    { 201, "money accounts",
        [](Sql &s) {
            s.exec(QStringLiteral(
                "CREATE TABLE money_accounts (id BIGINT PRIMARY KEY, user_id TEXT NOT NULL, "
                "status BIGINT NOT NULL, sort BIGINT NOT NULL, group_id TEXT, created_at BIGINT NOT NULL, "
                "record TEXT NOT NULL)"));
            s.exec(QStringLiteral("CREATE INDEX money_accounts_user ON money_accounts (user_id)"));
            s.exec(QStringLiteral(
                "CREATE TABLE money_account_groups (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, "
                "name TEXT NOT NULL, sort BIGINT NOT NULL)"));
            s.exec(
                QStringLiteral("CREATE INDEX money_account_groups_user ON money_account_groups (user_id)"));
        } },
};

constexpr int kTypeCredit = 2;
// Also the upper bound of the type check in checkedRecord: an account type numbered above it would
// be refused there until that check changes.
constexpr int kTypeDebtLoan = 5;
constexpr int kStatusNormal = 0;
constexpr int kStatusFinished = 1;
constexpr int kStatusHidden = 2;

Reply noAccount()
{
    return fail(ErrorCode::kNotFound, QStringLiteral("账户不存在"));
}

Reply noGroup()
{
    return fail(ErrorCode::kNotFound, QStringLiteral("分组不存在"));
}

// Builds the answer from the stored record first and the columns second, so a column wins over a
// key of the same name in the record. A record that does not parse to an object counts as empty,
// and the answer still carries id, owner, status and order. A NULL and an empty group_id both come
// out as a null groupid.
Json accountJson(const Row &r)
{
    Json a = parseJsonOrDiscarded(r.value(QStringLiteral("record")).toString());
    if (!a.is_object())
        a = Json::object();
    a["id"] = r.value(QStringLiteral("id")).toLongLong();
    a["userid"] = toStd(r.value(QStringLiteral("user_id")).toString());
    a["status"] = r.value(QStringLiteral("status")).toLongLong();
    a["sort"] = r.value(QStringLiteral("sort")).toLongLong();
    a["createtime"] = r.value(QStringLiteral("created_at")).toLongLong();
    const QVariant g = r.value(QStringLiteral("group_id"));
    a["groupid"] = g.isNull() || g.toString().isEmpty() ? Json() : Json(toStd(g.toString()));
    return a;
}

const QString kAccountColumns = QStringLiteral("id, user_id, status, sort, group_id, created_at, record");

// An id that does not exist and an id of another user both give no row, so callers answer the two
// cases alike. Callers that later update by id alone rely on this lookup having proved the owner.
std::optional<Row> ownAccount(Sql &db, const QString &userId, qint64 id)
{
    return db.one(
        QStringLiteral("SELECT %1 FROM money_accounts WHERE id = ? AND user_id = ?").arg(kAccountColumns),
        { id, userId });
}

// Zero and negative ids count as missing. submit does not use this helper, because there -1 is a
// valid value that asks for a new account.
std::optional<qint64> accountIdField(const Call &c, const char *name)
{
    const auto id = integer(c, name);
    return id && *id > 0 ? id : std::nullopt;
}

bool ownGroup(Sql &db, const QString &userId, const QString &groupId)
{
    return db
        .one(QStringLiteral("SELECT id FROM money_account_groups WHERE id = ? AND user_id = ?"),
            { groupId, userId })
        .has_value();
}

Json groupJson(const Row &r)
{
    return Json { { "groupid", toStd(r.value(QStringLiteral("id")).toString()) },
        { "name", toStd(r.value(QStringLiteral("name")).toString()) },
        { "userid", toStd(r.value(QStringLiteral("user_id")).toString()) },
        { "sort", r.value(QStringLiteral("sort")).toLongLong() } };
}

// Groups with equal sort fall back to their id, which is text: on a tie, \"10\" comes before
// \"9\".
Json groupsOf(Sql &db, const QString &userId)
{
    Json out = Json::array();
    for (const Row &r : db.select(QStringLiteral("SELECT id, user_id, name, sort FROM money_account_groups "
                                                 "WHERE user_id = ? ORDER BY sort, id"),
             { userId }))
        out.push_back(groupJson(r));
    return out;
}

// The account as the lists and the info answer it: a card with its plans.
Json listedAccount(Sql &db, const Row &r)
{
    Json a = accountJson(r);
    if (a.value("type", 0) == kTypeCredit)
        a["installs"] = Schedules::plansOfCard(
            db, r.value(QStringLiteral("user_id")).toString(), r.value(QStringLiteral("id")).toLongLong());
    return a;
}

// The filter runs on the finished JSON rather than in SQL, so it sees the column values
// accountJson wrote over the record. The plans of a credit card are therefore looked up even when
// the filter then drops that card.
Json accountsWhere(Sql &db, const QString &userId, const std::function<bool(const Json &)> &wanted)
{
    Json out = Json::array();
    for (const Row &r : db.select(
             QStringLiteral("SELECT %1 FROM money_accounts WHERE user_id = ? ORDER BY sort, created_at, id")
                 .arg(kAccountColumns),
             { userId })) {
        if (Json a = listedAccount(db, r); wanted(a))
            out.push_back(std::move(a));
    }
    return out;
}

// status -1 lists every account, otherwise those in that state.
std::optional<int> statusFilter(const Call &c)
{
    // An absent status means -1, while one that is present but malformed or unknown gives no
    // value, which the callers turn into a bad request instead of listing everything.
    const auto s = c.has("status") ? integer(c, "status") : std::optional<qint64>(-1);
    if (!s || (*s != -1 && *s != kStatusNormal && *s != kStatusFinished && *s != kStatusHidden))
        return std::nullopt;
    return int(*s);
}

Reply list(Call &c)
{
    const auto status = statusFilter(c);
    if (!status)
        return badRequest();
    const Json accounts = accountsWhere(
        c.db(), c.userId, [&](const Json &a) { return *status == -1 || a.value("status", 0) == *status; });
    return ok(Json { { "list", accounts }, { "groups", groupsOf(c.db(), c.userId) } });
}

// Debts (subtype 51) or loans (52); any other subtype lists both.
Reply listLoan(Call &c)
{
    const auto status = statusFilter(c);
    const auto subtype = c.has("t") ? integer(c, "t") : std::optional<qint64>(0);
    if (!status || !subtype)
        return badRequest();
    // The type lives inside the record text and not in a column, so debts and loans are picked out
    // here after loading. With t=51 a row of stype 52 is dropped; with t=0, or no t, both stay.
    const Json accounts = accountsWhere(c.db(), c.userId, [&](const Json &a) {
        if (a.value("type", 0) != kTypeDebtLoan)
            return false;
        if ((*subtype == 51 || *subtype == 52) && a.value("stype", 0) != *subtype)
            return false;
        return *status == -1 || a.value("status", 0) == *status;
    });
    // The groups key stays, as an empty array, so the answer has the same shape as that of list.
    return ok(Json { { "list", accounts }, { "groups", Json::array() } });
}

Reply info(Call &c)
{
    const auto id = accountIdField(c, "did");
    if (!id)
        return badRequest();
    const auto r = ownAccount(c.db(), c.userId, *id);
    // An account that is not found answers success with null here, unlike the writing operations,
    // which answer that the account does not exist.
    return ok(r ? listedAccount(c.db(), *r) : Json());
}

// The record as it will be kept: the client's fields checked, nested records
// as objects, the server's own columns taken out.
std::optional<Json> checkedRecord(Sql &db, const QString &userId, Json v, qint64 selfId)
{
    const Json name = v.value("name", Json());
    // The name is measured after conversion to QString, in UTF-16 units, so 100 Chinese characters
    // pass. The texts checked further down are measured as std::string, in bytes.
    if (!name.is_string() || name.get<std::string>().empty() || fromStd(name.get<std::string>()).size() > 100)
        return std::nullopt;
    const auto money = number(v.value("money", Json()));
    const auto type = integer(v.value("type", Json(1)));
    const auto stype = integer(v.value("stype", Json(12)));
    const auto incount = integer(v.value("incount", Json(1)));
    if (!money || !AmountRule::inRange(*money) || !type || *type < 1 || *type > kTypeDebtLoan || !stype
        || !incount || (*incount != 0 && *incount != 1))
        return std::nullopt;
    // The parsed values are written back so the stored record holds real numbers, whatever form
    // the helpers accepted. adjustmentBill depends on it: its cents helper counts a money value
    // that is not a number as 0.
    v["money"] = *money;
    v["type"] = *type;
    v["stype"] = *stype;
    v["incount"] = *incount;
    for (const char *key : { "icon", "color", "remark", "currency" }) {
        const Json f = v.value(key, Json());
        if (!f.is_null() && (!f.is_string() || f.get<std::string>().size() > 1000))
            return std::nullopt;
    }
    for (const char *key : { "loan", "credit", "extra" }) {
        if (!v.contains(key))
            continue;
        const auto n = nested(v[key]);
        if (!n)
            return std::nullopt;
        v[key] = *n;
    }
    if (v.contains("credit") && v["credit"].is_object()) {
        Json &credit = v["credit"];
        // Statement day of the month; -1 when none is set.
        if (credit.contains("statedate") && !credit["statedate"].is_null()) {
            const auto day = integer(credit["statedate"]);
            if (!day || *day < -1 || *day > 31)
                return std::nullopt;
            credit["statedate"] = *day;
        }
        if (credit.contains("limit") && !credit["limit"].is_null()) {
            const auto limit = number(credit["limit"]);
            if (!limit)
                return std::nullopt;
            credit["limit"] = *limit;
        }
        // A shared limit names another of the user's own cards.
        if (credit.contains("shareid") && !credit["shareid"].is_null()) {
            const auto share = integer(credit["shareid"]);
            if (!share)
                return std::nullopt;
            if (*share > 0) {
                // Sharing with itself is refused, and so is sharing with an account that is not
                // one of the user's credit cards. Values of 0 or below skip both checks and are
                // stored as they are.
                if (*share == selfId)
                    return std::nullopt;
                const auto other = ownAccount(db, userId, *share);
                if (!other || accountJson(*other).value("type", 0) != kTypeCredit)
                    return std::nullopt;
            }
            credit["shareid"] = *share;
        }
    }
    // These keys are kept in columns or worked out when answering. Left in the text they would be
    // stale copies; installs above all, since accountJson does not overwrite it and a former card
    // would go on showing old plans.
    for (const char *key : { "id", "userid", "status", "sort", "createtime", "groupid", "installs" })
        v.erase(key);
    return v;
}

// "Generate" on the balance adjustment: the bill the client described, of
// the difference on this account. The account's new balance already holds
// the change, so the bill moves no balance again. None when nothing changed.
std::optional<Json> adjustmentBill(
    Call &c, const Row &existing, const Json &record, qint64 accountId, const Json &diff, bool *refused)
{
    const Json old = parseJsonOrDiscarded(existing.value(QStringLiteral("record")).toString());
    // Compares whole cents, so floating point noise makes no bill. From 100.10 to 95.35 is 9535 -
    // 10010 = -475, which becomes a Spend bill of 4.75. A record that is no object, or has no
    // money, counts as 0.
    const auto cents = [](const Json &r) {
        const Json m = r.is_object() ? r.value("money", Json(0.0)) : Json(0.0);
        return m.is_number() ? std::llround(m.get<double>() * 100) : 0LL;
    };
    const qint64 change = cents(record) - cents(old);
    if (change == 0)
        return std::nullopt;
    const qint64 cateId = integer(diff.value("cateid", Json(-1))).value_or(-1);
    // The book follows from the category's own row and is not read from the request; without a
    // category it stays -1. The category must exist and sit on a shelf the user may use.
    qint64 bookId = -1;
    if (cateId != -1) {
        const std::optional<Row> cate
            = c.db().one(QStringLiteral("SELECT bookid, shelf FROM category WHERE id = ?"), { cateId });
        if (!cate || !mayUseShelf(c.db(), cate->value(QStringLiteral("shelf")).toString(), c.userId)) {
            *refused = true;
            return std::nullopt;
        }
        bookId = cate->value(QStringLiteral("bookid")).toLongLong();
    }
    // Absent images become a null Json inside the optional, which means none were given. An empty
    // optional comes only from textList turning the list down, and that refuses the request.
    const Json remark = diff.value("remark", Json());
    const std::optional<Json> images
        = diff.contains("images") ? BillWrites::textList(diff["images"], 30) : std::optional<Json>(Json());
    if ((!remark.is_null() && (!remark.is_string() || fromStd(remark.get<std::string>()).size() > 200))
        || !images) {
        *refused = true;
        return std::nullopt;
    }
    const qint64 now = nowSeconds();
    Bill made;
    made.id = BillWrites::newBillId(c.db());
    made.userid = c.userId;
    made.bookId = bookId;
    made.type = change > 0 ? Bill::Income : Bill::Spend;
    if (remark.is_string())
        made.remark = fromStd(remark.get<std::string>());
    made.money = double(std::llabs(change)) / 100;
    made.status = Bill::StatusSynced;
    if (cateId != -1)
        made.cateid = cateId;
    made.time = now;
    made.createtime = now;
    made.updatetime = now;
    made.assetid = accountId;
    // The mask keeps the two lowest bits of the flag: a billflag of 6 is stored as 2. A value that
    // is not an integer falls back to the default flags.
    made.setFlag(integer(diff.value("billflag", Json(BalanceAdjustment::kDefaultFlags)))
                     .value_or(BalanceAdjustment::kDefaultFlags)
        & 3);
    // The images are set on the JSON after toJson, as null when there are none, so the stored bill
    // and the one returned to the client are the same object.
    Json bill = made.toJson();
    bill["images"] = images->is_array() && !images->empty() ? *images : Json();
    BillWrites::create(c.db(), c.userId, bill, now);
    return bill;
}

// The borrowing or lending bill of a debt or loan opened with "extra": the
// act's amount, in the chosen book, through the chosen ordinary account when
// there is one. None for any other account; `refused` for a book or account
// the user may not use, or malformed fields.
std::optional<Json> openingBill(Call &c, const Json &record, qint64 accountId, const Json &extra,
    std::optional<qint64> *about, bool *refused)
{
    const int stype = int(record.value("stype", 0));
    if (record.value("type", 0) != kTypeDebtLoan
        || (stype != BillBalance::kStypeDebt && stype != BillBalance::kStypeLoan))
        return std::nullopt;
    const auto book = integer(extra.value("bookid", Json(-1)));
    const Json remark = extra.value("remark", Json());
    const Json chosen = extra.value("accountId", Json());
    const Json imagesText = extra.value("images", Json());
    std::optional<Json> images = Json();
    // Here the images arrive as a JSON list packed in a string, so the text is parsed before
    // textList checks it. The text \"null\" counts as no images, and so does any value that is not
    // a string.
    if (imagesText.is_string()) {
        const Json list = parseJsonOrDiscarded(fromStd(imagesText.get<std::string>()));
        images = list.is_null() ? std::optional<Json>(Json()) : BillWrites::textList(list, 30);
    }
    // *about is set only for an id above 0, and such an id without a usable account sets *refused.
    // Past the refusal check below, *about being set therefore guarantees that chosenAccount holds
    // an account, and the later dereference relies on that.
    std::optional<Json> chosenAccount;
    if (!chosen.is_null()) {
        const auto id = integer(chosen);
        if (!id)
            *refused = true;
        else if (*id > 0)
            chosenAccount = BillWrites::accountOf(c.db(), c.userId, *id);
        if (id && *id > 0 && (!chosenAccount || chosenAccount->is_null()))
            *refused = true;
        if (id && *id > 0)
            *about = *id;
    }
    // An absent bookid becomes -1 and must pass mayUseBook like any other book.
    if (!book || !mayUseBook(c.db(), *book, c.userId) || !images
        || (!remark.is_null() && (!remark.is_string() || fromStd(remark.get<std::string>()).size() > 500)))
        *refused = true;
    if (*refused)
        return std::nullopt;
    const qint64 now = nowSeconds();
    Bill b;
    b.id = BillWrites::newBillId(c.db());
    b.userid = c.userId;
    b.bookId = *book;
    b.type = stype == BillBalance::kStypeDebt ? Bill::DebtBorrow : Bill::DebtLend;
    // The bill carries the size of the balance without its sign: a record with money -500 gives a
    // bill of 500. The direction is told by the bill type alone.
    b.money = std::fabs(number(record.value("money", Json(0))).value_or(0));
    b.status = Bill::StatusSynced;
    b.time = now;
    b.createtime = now;
    b.updatetime = now;
    if (remark.is_string() && !remark.get<std::string>().empty())
        b.remark = fromStd(remark.get<std::string>());
    const QString name = fromStd(record.value("name", std::string()));
    // assetid is the debt or loan account in both cases; the ordinary account changes sides.
    // Borrowed money goes to it, so it becomes the target. Lent money comes from it, so it takes
    // the from side and the loan's name moves to targetact.
    b.assetid = accountId;
    b.fromact = name;
    if (*about) {
        const QString aboutName = fromStd(chosenAccount->value("name", std::string()));
        if (b.type == Bill::DebtBorrow) {
            b.targetid = **about;
            b.targetact = aboutName;
        } else {
            b.fromid = **about;
            b.fromact = aboutName;
            b.targetact = name;
        }
    }
    Json bill = b.toJson();
    bill["images"] = images->is_array() && !images->empty() ? *images : Json();
    return bill;
}

// Creates an account when id is -1 or absent, otherwise changes an existing one. Fields are
// settled first and the row is written last. diffparams needs an existing account and extra is
// read only for a new one, so at most one of the two bill paths runs in a call.
Reply submit(Call &c)
{
    auto v = object(c, "v");
    if (!v)
        return badRequest();
    const auto id = integer(v->value("id", Json(-1)));
    if (!id)
        return badRequest();
    std::optional<Row> existing;
    if (*id != -1) {
        existing = ownAccount(c.db(), c.userId, *id);
        if (!existing)
            return noAccount();
    }
    // Group: absent keeps it (a new account has none), empty ungroups.
    QVariant group
        = existing ? existing->value(QStringLiteral("group_id")) : QVariant(QMetaType::fromType<QString>());
    if (v->contains("groupid")) {
        // A group id is accepted only when the group belongs to the user; a value that is neither
        // null nor a string gets the same refusal as an unknown group.
        const Json g = (*v)["groupid"];
        if (g.is_null() || (g.is_string() && g.get<std::string>().empty()))
            group = QVariant(QMetaType::fromType<QString>());
        else if (g.is_string() && ownGroup(c.db(), c.userId, fromStd(g.get<std::string>())))
            group = fromStd(g.get<std::string>());
        else
            return noGroup();
    }
    // Status and sort follow the same rule as the group: an absent field keeps the stored value,
    // and a new account starts as normal with sort 0.
    int status = existing ? existing->value(QStringLiteral("status")).toInt() : kStatusNormal;
    if (v->contains("status")) {
        const auto s = integer((*v)["status"]);
        if (!s || (*s != kStatusNormal && *s != kStatusFinished && *s != kStatusHidden))
            return badRequest();
        status = int(*s);
    }
    qint64 sort = existing ? existing->value(QStringLiteral("sort")).toLongLong() : 0;
    if (v->contains("sort")) {
        const auto s = integer((*v)["sort"]);
        if (!s)
            return badRequest();
        sort = *s;
    }
    auto record = checkedRecord(c.db(), c.userId, *v, *id);
    if (!record)
        return badRequest();

    std::optional<Json> diff;
    if (c.has("diffparams")) {
        diff = object(c, "diffparams");
        if (!diff || !existing)
            return badRequest();
    }
    std::optional<Json> extra;
    if (c.has("extra") && !existing) {
        extra = object(c, "extra");
        if (!extra)
            return badRequest();
    }
    qint64 accountId = *id;
    std::optional<Json> bill;
    // Must run before the UPDATE below, with existing still holding the old record, because the
    // bill is the difference between the old balance and the new one. Once this step passes,
    // nothing further down refuses the request.
    if (diff) {
        bool refused = false;
        bill = adjustmentBill(c, *existing, *record, accountId, *diff, &refused);
        if (refused)
            return badRequest();
    }
    std::optional<qint64> about;
    if (extra) {
        bool refused = false;
        // The id is drawn before the row exists because the bill has to name the account in
        // assetid. The insert below must then use this same id, which is why it draws one only
        // when there was no extra.
        accountId = c.db().nextId(QStringLiteral("money_accounts"), 1000);
        bill = openingBill(c, *record, accountId, *extra, &about, &refused);
        if (refused)
            return badRequest();
        // Has to happen before the record is turned into text for the insert, or the link to the
        // ordinary account would not be saved.
        if (about)
            (*record)["loan"]["accountId"] = *about;
    }
    if (existing) {
        c.db().exec(QStringLiteral("UPDATE money_accounts SET status = ?, sort = ?, group_id = ?, record = ? "
                                   "WHERE id = ? AND user_id = ?"),
            { status, sort, group, dumpJsonText(*record), accountId, c.userId });
    } else {
        if (!extra)
            accountId = c.db().nextId(QStringLiteral("money_accounts"), 1000);
        c.db().exec(
            QStringLiteral("INSERT INTO money_accounts (id, user_id, status, sort, group_id, created_at, "
                           "record) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            { accountId, c.userId, status, sort, group, nowSeconds(), dumpJsonText(*record) });
    }
    // An adjustment bill never gets here, since extra is unset on that path: it is already stored
    // and must not move a balance.
    if (extra && bill) {
        // The new account holds the act's amount already: only the ordinary
        // account moves.
        BillWrites::create(c.db(), c.userId, *bill, nowSeconds());
        BillWrites::applyBalance(c.db(), *bill, 1, accountId);
    }
    // Reads the row back so that the answer shows what was stored, including the owner, the
    // creation time and the order.
    Json answer { { "asset", accountJson(*ownAccount(c.db(), c.userId, accountId)) } };
    if (bill)
        answer["bill"] = *bill;
    return ok(answer);
}

// The account row goes first: a delete count of 0 ends the call before the bills, the asset_lines
// rows or other cards are touched.
Reply remove(Call &c)
{
    const auto id = accountIdField(c, "did");
    if (!id)
        return badRequest();
    if (c.db().exec(
            QStringLiteral("DELETE FROM money_accounts WHERE id = ? AND user_id = ?"), { *id, c.userId })
        == 0)
        return noAccount();
    AccountBills::accountDeleted(c.db(), c.userId, *id);
    c.db().exec(
        QStringLiteral("DELETE FROM asset_lines WHERE asset_id = ? AND user_id = ?"), { *id, c.userId });
    // Cards that shared this one's limit keep their own from now on.
    for (const Row &r :
        c.db().select(QStringLiteral("SELECT %1 FROM money_accounts WHERE user_id = ?").arg(kAccountColumns),
            { c.userId })) {
        Json record = parseJsonOrDiscarded(r.value(QStringLiteral("record")).toString());
        if (!record.is_object() || !record.contains("credit") || !record["credit"].is_object())
            continue;
        // A missing or malformed shareid gives an empty optional, which differs from the id, so
        // that card is skipped.
        if (integer(record["credit"].value("shareid", Json())) != *id)
            continue;
        record["credit"].erase("shareid");
        c.db().exec(QStringLiteral("UPDATE money_accounts SET record = ? WHERE id = ?"),
            { dumpJsonText(record), r.value(QStringLiteral("id")) });
    }
    return ok();
}

// Nothing on this server hangs from an account but its bills.
Reply deleteCheck(Call &c)
{
    const auto id = accountIdField(c, "did");
    if (!id)
        return badRequest();
    if (!ownAccount(c.db(), c.userId, *id))
        return noAccount();
    // The counts only inform the client; remove does not look at them before deleting.
    return ok(Json { { "installcount", Schedules::plansOfAccount(c.db(), c.userId, *id) },
        { "repeatcount", Schedules::tasksOfAccount(c.db(), c.userId, *id) } });
}

Reply visible(Call &c)
{
    const auto id = accountIdField(c, "did");
    const auto status = integer(c, "status");
    // Finished is not accepted here, because finish also keeps the ftime of the record in step
    // with the status.
    if (!id || !status || (*status != kStatusNormal && *status != kStatusHidden))
        return badRequest();
    if (c.db().exec(QStringLiteral("UPDATE money_accounts SET status = ? WHERE id = ? AND user_id = ?"),
            { *status, *id, c.userId })
        == 0)
        return noAccount();
    return ok();
}

// Stores each account's position in the list as its sort: [30, 10, 20] gives account 30 sort 0, 10
// sort 1 and 20 sort 2. The whole list is checked for malformed and repeated ids before the first
// update. Accounts left out keep their old sort and may tie with listed ones; accountsWhere then
// orders them by creation time and id.
Reply reorder(Call &c)
{
    const auto ids = array(c, "v");
    if (!ids)
        return badRequest();
    QList<qint64> order;
    QSet<qint64> seen;
    for (const Json &j : *ids) {
        const auto id = integer(j);
        if (!id || seen.contains(*id))
            return badRequest();
        seen.insert(*id);
        order.append(*id);
    }
    for (qsizetype i = 0; i < order.size(); ++i)
        if (c.db().exec(QStringLiteral("UPDATE money_accounts SET sort = ? WHERE id = ? AND user_id = ?"),
                { qint64(i), order[i], c.userId })
            == 0)
            return noAccount();
    return ok();
}

// A debt or loan finished on the given day (today when none), or opened again.
Reply finish(Call &c)
{
    const auto id = accountIdField(c, "did");
    if (!id)
        return badRequest();
    const auto r = ownAccount(c.db(), c.userId, *id);
    if (!r)
        return noAccount();
    Json record = parseJsonOrDiscarded(r->value(QStringLiteral("record")).toString());
    if (!record.is_object() || record.value("type", 0) != kTypeDebtLoan)
        return badRequest();
    qint64 when = nowSeconds();
    if (c.has("v")) {
        const QDate day = QDate::fromString(c.field("v"), QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            return badRequest();
        // Noon in the server's local time: a reader whose clock is less than twelve hours away
        // still sees the same calendar day.
        when = QDateTime(day, QTime(12, 0)).toSecsSinceEpoch();
    }
    // Works as a switch on the stored status: a finished account returns to normal and loses
    // ftime, and one in any other state, hidden included, becomes finished. A date sent while
    // reopening is still checked but has no effect.
    const bool finished = r->value(QStringLiteral("status")).toInt() == kStatusFinished;
    if (!record.contains("extra") || !record["extra"].is_object())
        record["extra"] = Json::object();
    if (finished)
        record["extra"].erase("ftime");
    else
        record["extra"]["ftime"] = when;
    c.db().exec(QStringLiteral("UPDATE money_accounts SET status = ?, record = ? WHERE id = ?"),
        { finished ? kStatusNormal : kStatusFinished, dumpJsonText(record), *id });
    return ok();
}

// One name of the type list in the three languages the app ships.
struct TypeName {
    const char *hans;
    const char *hant;
    const char *en;
    const char *in(DefaultCategoryCatalogue::Language l) const
    {
        switch (l) {
        case DefaultCategoryCatalogue::Language::TraditionalChinese:
            return hant;
        case DefaultCategoryCatalogue::Language::English:
            return en;
        default:
            return hans;
        }
    }
};

// The type field of the answer holds the template as JSON text and not as a nested object, so the
// client has to parse it a second time.
Json accountType(const char *name, int type, int stype, const char *icon)
{
    const Json t { { "icon", icon }, { "name", name }, { "type", type }, { "stype", stype }, { "c", "" } };
    return Json { { "name", name }, { "type", dumpJsonText(t).toStdString() } };
}

// A section heading of the type list: a name without a template. The app
// groups the templates under the heading before them and drops any that
// come before the first.
Json typeSection(const char *name)
{
    return Json { { "name", name }, { "type", "null" } };
}

// In the language the request asks in, as the categories are seeded.
Reply typeList(Call &c)
{
    struct Entry {
        TypeName name;
        int type = 0; // 0: a section heading
        int stype = 0;
        const char *icon = "";
    };
    // Entries that give only a name keep type 0 and become headings. The numbers must agree with
    // the rest of the file: type 2 is what gets instalment plans in listedAccount, and type 5 with
    // 51 or 52 is what listLoan filters on.
    static const Entry entries[] = {
        { { "资金账户", "資金帳戶", "Funds" } },
        { { "现金", "現金", "Cash" }, 1, 11, "asset_cash" },
        { { "储蓄卡", "金融卡", "Debit Card" }, 1, 12, "asset_bank" },
        { { "信用账户", "信用帳戶", "Credit" } },
        { { "信用卡", "信用卡", "Credit Card" }, 2, 21, "asset_credit" },
        { { "花呗", "花唄", "Huabei" }, 2, 22, "asset_huabei" },
        { { "充值账户", "儲值帳戶", "Recharge" } },
        { { "充值卡", "儲值卡", "Recharge Card" }, 3, 31, "asset_recharge" },
        { { "投资理财", "投資理財", "Investment" } },
        { { "投资账户", "投資帳戶", "Investment Account" }, 4, 41, "asset_invest" },
        { { "借贷", "借貸", "Loan Debt" } },
        { { "借入", "借入", "Debt" }, 5, 51, "asset_debt" },
        { { "借出", "借出", "Lent Out" }, 5, 52, "asset_loan" },
    };
    const auto language = DefaultCategoryCatalogue::languageOf(CategorySeed::languageTag(c));
    Json list = Json::array();
    for (const Entry &e : entries)
        list.push_back(e.type == 0 ? typeSection(e.name.in(language))
                                   : accountType(e.name.in(language), e.type, e.stype, e.icon));
    return ok(Json { { "list", list } });
}

// The names are the same in every language, since the request is not looked at.
Reply bankList(Call &)
{
    Json list = Json::array();
    for (const char *name : { "中国银行", "中国工商银行", "中国建设银行", "中国农业银行", "交通银行",
             "招商银行", "中国邮政储蓄银行", "中信银行", "浦发银行", "兴业银行", "民生银行", "光大银行",
             "平安银行", "华夏银行", "广发银行" })
        list.push_back(Json { { "name", name }, { "icon", "" }, { "c", "" } });
    return ok(Json { { "list", list } });
}

// ---- groups --------------------------------------------------------------

Reply groupList(Call &c)
{
    return ok(Json { { "list", groupsOf(c.db(), c.userId) } });
}

// An empty groupid creates a group, any other renames one. The name is limited to 50 UTF-16 units
// after trimming, and one of blanks alone is refused.
Reply groupSubmit(Call &c)
{
    const QString name = c.field("name").trimmed();
    if (name.isEmpty() || name.size() > 50)
        return badRequest();
    QString id = c.field("groupid");
    if (id.isEmpty()) {
        id = QString::number(c.db().nextId(QStringLiteral("money_account_groups"), 1));
        // MAX over no rows still returns a row, holding NULL, so the null test decides: the first
        // group gets sort 0, and after a highest sort of 4 the next gets 5, at the end of the
        // list.
        const auto last
            = c.db().one(QStringLiteral("SELECT MAX(sort) AS s FROM money_account_groups WHERE user_id = ?"),
                { c.userId });
        const qint64 sort = last && !last->value(QStringLiteral("s")).isNull()
            ? last->value(QStringLiteral("s")).toLongLong() + 1
            : 0;
        c.db().exec(
            QStringLiteral("INSERT INTO money_account_groups (id, user_id, name, sort) VALUES (?, ?, ?, ?)"),
            { id, c.userId, name, sort });
    } else if (c.db().exec(
                   QStringLiteral("UPDATE money_account_groups SET name = ? WHERE id = ? AND user_id = ?"),
                   { name, id, c.userId })
        == 0)
        return noGroup();
    const auto r = c.db().one(
        QStringLiteral("SELECT id, user_id, name, sort FROM money_account_groups WHERE id = ?"), { id });
    // The row is there: it was either just inserted or just matched by an update limited to this
    // user, so the lookup by id alone is enough.
    return ok(groupJson(*r));
}

Reply groupDelete(Call &c)
{
    const QString id = c.field("groupid");
    if (c.db().exec(
            QStringLiteral("DELETE FROM money_account_groups WHERE id = ? AND user_id = ?"), { id, c.userId })
        == 0)
        return noGroup();
    // The accounts survive their group and become ungrouped.
    c.db().exec(
        QStringLiteral("UPDATE money_accounts SET group_id = NULL WHERE group_id = ? AND user_id = ?"),
        { id, c.userId });
    return ok();
}

Reply groupAdd(Call &c)
{
    const QString id = c.field("groupid");
    const auto ids = array(c, "assetids");
    if (!ids)
        return badRequest();
    // The updates below check the owner of the account only, so the owner of the group has to be
    // proved first.
    if (!ownGroup(c.db(), c.userId, id))
        return noGroup();
    for (const Json &j : *ids) {
        const auto assetId = integer(j);
        if (!assetId)
            return badRequest();
        // An account has a single group_id, so adding it here takes it out of the group it was in.
        if (c.db().exec(QStringLiteral("UPDATE money_accounts SET group_id = ? WHERE id = ? AND user_id = ?"),
                { id, *assetId, c.userId })
            == 0)
            return noAccount();
    }
    return ok();
}

Reply groupRemove(Call &c)
{
    const auto id = accountIdField(c, "assetid");
    if (!id)
        return badRequest();
    // No group is named: the account leaves whichever one it is in, and one without a group
    // succeeds as well.
    if (c.db().exec(QStringLiteral("UPDATE money_accounts SET group_id = NULL WHERE id = ? AND user_id = ?"),
            { *id, c.userId })
        == 0)
        return noAccount();
    return ok();
}

Reply groupReorder(Call &c)
{
    const auto ids = array(c, "v");
    if (!ids)
        return badRequest();
    qint64 i = 0;
    for (const Json &j : *ids) {
        if (!j.is_string())
            return badRequest();
        // Positions count from 0 in list order. A repeated id is updated twice and keeps the later
        // position: [\"7\", \"3\", \"7\"] leaves group 7 at 2 and group 3 at 1.
        if (c.db().exec(
                QStringLiteral("UPDATE money_account_groups SET sort = ? WHERE id = ? AND user_id = ?"),
                { i++, fromStd(j.get<std::string>()), c.userId })
            == 0)
            return noGroup();
    }
    return ok();
}

// K::Write goes with the handlers that change rows and K::Read with those that only select or
// answer fixed lists, so a handler that starts writing needs its kind changed here. The two public
// operations answer lists that belong to no user.
void install(OperationTable &t)
{
    using K = Store::Kind;
    const Access in = Access::SignedIn;
    t.add(QStringLiteral("asset/list"), in, K::Read, list);
    t.add(QStringLiteral("asset/listloan"), in, K::Read, listLoan);
    t.add(QStringLiteral("asset/info"), in, K::Read, info);
    t.add(QStringLiteral("asset/submit"), in, K::Write, submit);
    t.add(QStringLiteral("asset/delete"), in, K::Write, remove);
    t.add(QStringLiteral("asset/deletecheck"), in, K::Read, deleteCheck);
    t.add(QStringLiteral("asset/visible"), in, K::Write, visible);
    t.add(QStringLiteral("asset/reorder"), in, K::Write, reorder);
    t.add(QStringLiteral("asset/finish"), in, K::Write, finish);
    t.add(QStringLiteral("asset/typelist"), Access::Public, K::Read, typeList);
    t.add(QStringLiteral("asset/banklist"), Access::Public, K::Read, bankList);
    t.add(QStringLiteral("asset_group/list"), in, K::Read, groupList);
    t.add(QStringLiteral("asset_group/submit"), in, K::Write, groupSubmit);
    t.add(QStringLiteral("asset_group/delete"), in, K::Write, groupDelete);
    t.add(QStringLiteral("asset_group/addasset"), in, K::Write, groupAdd);
    t.add(QStringLiteral("asset_group/removeasset"), in, K::Write, groupRemove);
    t.add(QStringLiteral("asset_group/reorder"), in, K::Write, groupReorder);
}
} // namespace

// The row must have been selected with moneyAccountColumns. The plans of a credit card are not
// included; only list, listLoan and info add them.
Json moneyAccountJson(const Row &row)
{
    return accountJson(row);
}

// Returns a reference to a constant built during this file's static initialisation, so it must not
// be called from another file's static initialisers.
const QString &moneyAccountColumns()
{
    return kAccountColumns;
}

static const ModuleInstaller installer("money_accounts", install);

// Removes accounts and groups by owner. With no constraint between the two tables, the order of
// the deletes does not matter.
static const AccountHooks::OnUserDeleted eraseOnClose([](Sql &sql, const QString &userId) {
    sql.exec(QStringLiteral("DELETE FROM money_accounts WHERE user_id = ?"), { userId });
    sql.exec(QStringLiteral("DELETE FROM money_account_groups WHERE user_id = ?"), { userId });
});
