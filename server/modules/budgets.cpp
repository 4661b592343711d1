#include "common/money/amount_rule.h"
#include "common/time/clock.h"
#include "http/operation.h"
#include "modules/account_hooks.h"
#include "modules/record_fields.h"
#include "modules/shelf_sql.h"
#include "store/migrations.h"

#include <QSet>

#include <cmath>

// Budgets: the whole set of one book's limits for one period (a month, a
// year or the book's own range), saved and listed as a set. What was spent
// against them the client works out from its own bills.

namespace {
using namespace RecordFields;

static const MigrationSteps budgetSteps {
    { 301, "budgets",
        [](Sql &s) {
            s.exec(QStringLiteral("CREATE TABLE budgets (id BIGINT PRIMARY KEY, user_id TEXT NOT NULL, "
                                  "book_id BIGINT NOT NULL, period TEXT NOT NULL, position BIGINT NOT NULL, "
                                  "created_at BIGINT NOT NULL, record TEXT NOT NULL)"));
            s.exec(QStringLiteral("CREATE INDEX budgets_period ON budgets (user_id, book_id, period)"));
        } },
};

constexpr int kWholeBook = 1;
constexpr int kCategory = 2;

// The period a request names: its date filter, as sent. The same filter
// lists and saves, so its text is the key.
std::optional<QString> periodOf(const Call &c)
{
    const auto flts = object(c, "flts");
    if (!flts || flts->empty())
        return std::nullopt;
    const QString key = dumpJsonText(*flts);
    if (key.size() > 200)
        return std::nullopt;
    return key;
}

Json budgetJson(const Row &r)
{
    Json b = parseJsonOrDiscarded(r.value(QStringLiteral("record")).toString());
    if (!b.is_object())
        b = Json::object();
    b["budgetid"] = r.value(QStringLiteral("id")).toLongLong();
    b["userid"] = toStd(r.value(QStringLiteral("user_id")).toString());
    b["bookid"] = r.value(QStringLiteral("book_id")).toLongLong();
    b["createtime"] = r.value(QStringLiteral("created_at")).toLongLong();
    return b;
}

Json stored(Sql &db, const QString &userId, qint64 bookId, const QString &period)
{
    Json out = Json::array();
    for (const Row &r :
        db.select(QStringLiteral("SELECT id, user_id, book_id, created_at, record FROM budgets "
                                 "WHERE user_id = ? AND book_id = ? AND period = ? ORDER BY position, id"),
            { userId, bookId, period }))
        out.push_back(budgetJson(r));
    return out;
}

Reply list(Call &c)
{
    const auto bookId = integer(c, "bookid");
    const auto period = periodOf(c);
    if (!bookId || !period)
        return badRequest();
    return ok(Json { { "list", stored(c.db(), c.userId, *bookId, *period) } });
}

// One budget of a set as it will be kept, or none when malformed. Limits are
// kept to the cent, as the client rounds them.
std::optional<Json> checked(const Json &b)
{
    if (!b.is_object())
        return std::nullopt;
    const auto money = number(b.value("money", Json()));
    const auto flag = integer(b.value("flag", Json()));
    const auto type = integer(b.value("type", Json()));
    if (!money || !AmountRule::inRangeNonNegative(*money) || !flag
        || (*flag != kWholeBook && *flag != kCategory) || !type || (*type != 1 && *type != 2 && *type != -1))
        return std::nullopt;
    Json out { { "type", *type }, { "flag", *flag }, { "money", std::round(*money * 100) / 100 } };
    const Json info = b.value("typeinfo", Json());
    if (!info.is_null() && (!info.is_string() || info.get<std::string>().size() > 40))
        return std::nullopt;
    out["typeinfo"] = info;
    const Json cate = b.value("cateid", Json());
    if (*flag == kCategory) {
        const auto id = integer(cate);
        if (!id)
            return std::nullopt;
        out["cateid"] = *id;
    } else
        out["cateid"] = nullptr;
    return out;
}

// The whole set for the period: what is not sent again is removed.
Reply submit(Call &c)
{
    const auto bookId = integer(c, "bookid");
    const auto period = periodOf(c);
    const auto changes = array(c, "changelist");
    if (!bookId || !period || !changes || changes->size() > 500)
        return badRequest();
    if (!mayUseBook(c.db(), *bookId, c.userId))
        return fail(ErrorCode::kNotFound, QStringLiteral("账本不存在"));

    std::map<qint64, qint64> kept; // id -> creation time, of this set
    for (const Row &r : c.db().select(
             QStringLiteral(
                 "SELECT id, created_at FROM budgets WHERE user_id = ? AND book_id = ? AND period = ?"),
             { c.userId, *bookId, *period }))
        kept[r.value(QStringLiteral("id")).toLongLong()] = r.value(QStringLiteral("created_at")).toLongLong();

    struct Entry {
        qint64 id;
        qint64 created;
        Json record;
    };
    std::vector<Entry> entries;
    QSet<qint64> categories;
    bool wholeBook = false;
    for (const Json &b : *changes) {
        auto record = checked(b);
        if (!record)
            return badRequest();
        // One whole-book limit and one per category in a set.
        if ((*record)["flag"] == kWholeBook) {
            if (wholeBook)
                return badRequest();
            wholeBook = true;
        } else {
            const qint64 cate = (*record)["cateid"].get<qint64>();
            if (categories.contains(cate))
                return badRequest();
            categories.insert(cate);
        }
        const auto id = integer(b.value("budgetid", Json()));
        const auto it = id ? kept.find(*id) : kept.end();
        // A budget of another set or another user is not this one's to keep:
        // it is saved as a new one.
        if (it != kept.end())
            entries.push_back({ it->first, it->second, *record });
        else
            entries.push_back({ -1, nowSeconds(), *record });
    }

    c.db().exec(QStringLiteral("DELETE FROM budgets WHERE user_id = ? AND book_id = ? AND period = ?"),
        { c.userId, *bookId, *period });
    qint64 position = 0;
    for (Entry &e : entries) {
        if (e.id < 0)
            e.id = c.db().nextId(QStringLiteral("budgets"), 1);
        c.db().exec(
            QStringLiteral("INSERT INTO budgets (id, user_id, book_id, period, position, created_at, record) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            { e.id, c.userId, *bookId, *period, position++, e.created, dumpJsonText(e.record) });
    }
    return ok(Json { { "list", stored(c.db(), c.userId, *bookId, *period) } });
}

void install(OperationTable &t)
{
    t.add(QStringLiteral("budget/list"), Access::SignedIn, Store::Kind::Read, list);
    t.add(QStringLiteral("budget/submitv2"), Access::SignedIn, Store::Kind::Write, submit);
}
} // namespace

static const ModuleInstaller installer("budgets", install);

static const AccountHooks::OnUserDeleted eraseOnClose([](Sql &sql, const QString &userId) {
    sql.exec(QStringLiteral("DELETE FROM budgets WHERE user_id = ?"), { userId });
});
