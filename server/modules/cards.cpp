/*
 * Lets a signed-in user list, save, delete and reorder their own bank cards. A saved card passes
 * through checked, which validates it and strips the keys the server owns, and is stored as JSON
 * text; cardJson puts those keys back from the columns on the way out. Queries on existing cards
 * also filter by user id, so a card of another user gets the same answer as one that does not
 * exist.
 */
#include "common/time/clock.h"
#include "http/operation.h"
#include "modules/account_hooks.h"
#include "modules/record_fields.h"
#include "store/migrations.h"

#include <QSet>

// The user's bank cards, kept as the record the client sends with owner,
// order and creation time in columns of their own.

namespace {
using namespace RecordFields;

static const MigrationSteps cardSteps {
    { 401, "bank cards",
        [](Sql &s) {
            s.exec(QStringLiteral("CREATE TABLE bank_cards (id BIGINT PRIMARY KEY, user_id TEXT NOT NULL, "
                                  "sort BIGINT NOT NULL, created_at BIGINT NOT NULL, record TEXT NOT NULL)"));
            // Serves the lookups by user alone: the list, the highest sort value and the erasure
            // on account deletion.
            s.exec(QStringLiteral("CREATE INDEX bank_cards_user ON bank_cards (user_id)"));
        } },
};

Reply noCard()
{
    return fail(ErrorCode::kNotFound, QStringLiteral("卡片不存在"));
}

Json cardJson(const Row &r)
{
    Json c = parseJsonOrDiscarded(r.value(QStringLiteral("record")).toString());
    // A record that does not parse to an object still yields a card, holding just the column
    // values.
    if (!c.is_object())
        c = Json::object();
    c["id"] = r.value(QStringLiteral("id")).toLongLong();
    c["userid"] = toStd(r.value(QStringLiteral("user_id")).toString());
    c["sort"] = r.value(QStringLiteral("sort")).toLongLong();
    c["createtime"] = r.value(QStringLiteral("created_at")).toLongLong();
    return c;
}

std::optional<Row> ownCard(Sql &db, const QString &userId, qint64 id)
{
    return db.one(QStringLiteral("SELECT id, user_id, sort, created_at, record FROM bank_cards "
                                 "WHERE id = ? AND user_id = ?"),
        { id, userId });
}

Reply list(Call &c)
{
    Json out = Json::array();
    for (const Row &r :
        c.db().select(QStringLiteral("SELECT id, user_id, sort, created_at, record FROM bank_cards "
                                     "WHERE user_id = ? ORDER BY sort, created_at, id"),
            { c.userId }))
        out.push_back(cardJson(r));
    return ok(Json { { "list", out } });
}

// Takes its own copy, since it rewrites type as an integer and erases keys. Keys it does not know
// stay in the record as sent.
std::optional<Json> checked(Json v)
{
    const auto type = integer(v.value("type", Json()));
    if (!type)
        return std::nullopt;
    v["type"] = *type;
    for (const char *key : { "cardno", "bank", "owner", "remark" }) {
        // Absent and null both pass. The limit counts bytes, so 1000 allows about 333 Chinese
        // characters in UTF-8.
        const Json f = v.value(key, Json());
        if (!f.is_null() && (!f.is_string() || f.get<std::string>().size() > 1000))
            return std::nullopt;
    }
    if (v.contains("images") && !v["images"].is_null() && !v["images"].is_array() && !v["images"].is_string())
        return std::nullopt;
    if (dumpJsonText(v).size() > 16 * 1024)
        return std::nullopt;
    // These live in columns; a copy in the record would go stale, for example sort after a
    // reorder.
    for (const char *key : { "id", "userid", "sort", "createtime" })
        v.erase(key);
    return v;
}

Reply submit(Call &c)
{
    const auto v = object(c, "v");
    if (!v)
        return badRequest();
    // A missing or null id becomes -1, and any id of zero or below means a new card. An id that is
    // not an integer is refused.
    const Json idField = v->value("id", Json(-1));
    const auto id = idField.is_null() ? std::optional<qint64>(-1) : integer(idField);
    const auto record = checked(*v);
    if (!id || !record)
        return badRequest();
    qint64 cardId = *id;
    if (cardId > 0) {
        if (!ownCard(c.db(), c.userId, cardId))
            return noCard();
        c.db().exec(QStringLiteral("UPDATE bank_cards SET record = ? WHERE id = ? AND user_id = ?"),
            { dumpJsonText(*record), cardId, c.userId });
    } else {
        cardId = c.db().nextId(QStringLiteral("bank_cards"), 1);
        // MAX over no rows gives one row holding NULL, hence the null test. A first card gets 0;
        // after sorts 0, 1 and 4 the next gets 5.
        const auto last = c.db().one(
            QStringLiteral("SELECT MAX(sort) AS s FROM bank_cards WHERE user_id = ?"), { c.userId });
        const qint64 sort = last && !last->value(QStringLiteral("s")).isNull()
            ? last->value(QStringLiteral("s")).toLongLong() + 1
            : 0;
        c.db().exec(
            QStringLiteral(
                "INSERT INTO bank_cards (id, user_id, sort, created_at, record) VALUES (?, ?, ?, ?, ?)"),
            { cardId, c.userId, sort, nowSeconds(), dumpJsonText(*record) });
    }
    return ok(cardJson(*ownCard(c.db(), c.userId, cardId)));
}

// Answers the card that was removed.
Reply remove(Call &c)
{
    const auto id = integer(c, "did");
    if (!id)
        return badRequest();
    // Read before the delete, because the answer is built from this row.
    const auto r = ownCard(c.db(), c.userId, *id);
    if (!r)
        return noCard();
    c.db().exec(QStringLiteral("DELETE FROM bank_cards WHERE id = ? AND user_id = ?"), { *id, c.userId });
    return ok(cardJson(*r));
}

// Sort values follow the order of the ids: [7, 3] gives card 7 sort 0 and card 3 sort 1. Cards
// left out keep their old value, and list settles ties by creation time, then id.
Reply reorder(Call &c)
{
    const auto ids = array(c, "v");
    if (!ids)
        return badRequest();
    QSet<qint64> seen;
    qint64 position = 0;
    for (const Json &j : *ids) {
        const auto id = integer(j);
        if (!id || seen.contains(*id))
            return badRequest();
        seen.insert(*id);
        if (c.db().exec(QStringLiteral("UPDATE bank_cards SET sort = ? WHERE id = ? AND user_id = ?"),
                { position++, *id, c.userId })
            == 0)
            return noCard();
    }
    return ok();
}

void install(OperationTable &t)
{
    using K = Store::Kind;
    t.add(QStringLiteral("usercard/mycards"), Access::SignedIn, K::Read, list);
    t.add(QStringLiteral("usercard/submit"), Access::SignedIn, K::Write, submit);
    t.add(QStringLiteral("usercard/delete"), Access::SignedIn, K::Write, remove);
    t.add(QStringLiteral("usercard/reorder"), Access::SignedIn, K::Write, reorder);
}
} // namespace

static const ModuleInstaller installer("cards", install);

// The table has no foreign key to a user, so the cards have to be deleted explicitly here.
static const AccountHooks::OnUserDeleted eraseOnClose([](Sql &sql, const QString &userId) {
    sql.exec(QStringLiteral("DELETE FROM bank_cards WHERE user_id = ?"), { userId });
});
