#include "common/time/clock.h"
#include "http/operation.h"
#include "modules/account_hooks.h"
#include "modules/record_fields.h"
#include "store/migrations.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

// Month-end values of the user's accounts for the trend page. Set-up takes
// a first value of every account from its stored balance; the user's own
// figures replace them, and a reset removes them again.

namespace {
using namespace RecordFields;

static const MigrationSteps assetLineSteps {
    { 202, "asset lines",
        [](Sql &s) {
            s.exec(QStringLiteral(
                "CREATE TABLE asset_lines (data_id TEXT PRIMARY KEY, user_id TEXT NOT NULL, "
                "asset_id BIGINT NOT NULL, at BIGINT NOT NULL, amount DOUBLE PRECISION NOT NULL)"));
            s.exec(QStringLiteral("CREATE INDEX asset_lines_user ON asset_lines (user_id)"));
            s.exec(QStringLiteral(
                "CREATE TABLE asset_line_setup (user_id TEXT PRIMARY KEY, at BIGINT NOT NULL)"));
        } },
};

Json lineJson(const Row &r)
{
    return Json { { "dataid", toStd(r.value(QStringLiteral("data_id")).toString()) },
        { "userid", toStd(r.value(QStringLiteral("user_id")).toString()) },
        { "assetid", r.value(QStringLiteral("asset_id")).toLongLong() },
        { "time", r.value(QStringLiteral("at")).toLongLong() },
        { "value", r.value(QStringLiteral("amount")).toDouble() } };
}

Json linesOf(Sql &db, const QString &userId, const QStringList &only = {})
{
    Json out = Json::array();
    for (const Row &r :
        db.select(QStringLiteral("SELECT data_id, user_id, asset_id, at, amount FROM asset_lines "
                                 "WHERE user_id = ? ORDER BY asset_id, at"),
            { userId }))
        if (only.isEmpty() || only.contains(r.value(QStringLiteral("data_id")).toString()))
            out.push_back(lineJson(r));
    return out;
}

// The client's key of a month's value: the account id, then the day.
QString dataIdOf(qint64 assetId, qint64 seconds)
{
    return QString::number(assetId)
        + QDateTime::fromSecsSinceEpoch(seconds).date().toString(QStringLiteral("yyyyMMdd"));
}

bool ownAccount(Sql &db, const QString &userId, qint64 assetId)
{
    return db
        .one(
            QStringLiteral("SELECT id FROM money_accounts WHERE id = ? AND user_id = ?"), { assetId, userId })
        .has_value();
}

Reply list(Call &c)
{
    return ok(Json { { "list", linesOf(c.db(), c.userId) } });
}

// Answers when the trend was first set up; a second call changes nothing.
Reply init(Call &c)
{
    if (const auto r
        = c.db().one(QStringLiteral("SELECT at FROM asset_line_setup WHERE user_id = ?"), { c.userId }))
        return ok(Json { { "v", r->value(QStringLiteral("at")).toLongLong() } });
    const qint64 now = nowSeconds();
    c.db().exec(
        QStringLiteral("INSERT INTO asset_line_setup (user_id, at) VALUES (?, ?)"), { c.userId, now });
    // This month's value of every account: local midnight of the month's last day.
    const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
    const qint64 monthEnd
        = QDateTime(QDate(today.year(), today.month(), today.daysInMonth()), QTime(0, 0)).toSecsSinceEpoch();
    for (const Row &r : c.db().select(
             QStringLiteral("SELECT id, record FROM money_accounts WHERE user_id = ?"), { c.userId })) {
        const qint64 id = r.value(QStringLiteral("id")).toLongLong();
        const Json record = parseJsonOrDiscarded(r.value(QStringLiteral("record")).toString());
        const double money = record.is_object() ? number(record.value("money", Json(0))).value_or(0) : 0;
        c.db().exec(QStringLiteral("INSERT INTO asset_lines (data_id, user_id, asset_id, at, amount) "
                                   "VALUES (?, ?, ?, ?, ?) ON CONFLICT (data_id) DO NOTHING"),
            { dataIdOf(id, monthEnd), c.userId, id, monthEnd, money });
    }
    return ok(Json { { "v", now } });
}

Reply submit(Call &c)
{
    const auto list = array(c, "v");
    if (!list || list->size() > 1000)
        return badRequest();
    static const QRegularExpression dataId(QStringLiteral("^(\\d{1,18})(\\d{8})$"));
    QStringList saved;
    for (const Json &s : *list) {
        if (!s.is_object())
            return badRequest();
        const auto assetId = integer(s.value("assetid", Json()));
        const auto time = integer(s.value("time", Json()));
        const auto value = number(s.value("value", Json()));
        const Json id = s.value("dataid", Json());
        if (!assetId || !time || !value || !id.is_string())
            return badRequest();
        const QString key = fromStd(id.get<std::string>());
        const auto m = dataId.match(key);
        if (!m.hasMatch() || m.captured(1) != QString::number(*assetId))
            return badRequest();
        if (!ownAccount(c.db(), c.userId, *assetId))
            return fail(ErrorCode::kNotFound, QStringLiteral("账户不存在"));
        // A key already used for another user's account is not this one's.
        if (c.db().exec(QStringLiteral("INSERT INTO asset_lines (data_id, user_id, asset_id, at, amount) "
                                       "VALUES (?, ?, ?, ?, ?) ON CONFLICT (data_id) DO UPDATE SET "
                                       "at = excluded.at, amount = excluded.amount "
                                       "WHERE asset_lines.user_id = excluded.user_id"),
                { key, c.userId, *assetId, *time, *value })
            == 0)
            return badRequest();
        saved.append(key);
    }
    return ok(Json { { "list", linesOf(c.db(), c.userId, saved) } });
}

Reply reset(Call &c)
{
    const auto ids = array(c, "v");
    if (!ids)
        return badRequest();
    for (const Json &j : *ids) {
        if (!j.is_string())
            return badRequest();
        c.db().exec(QStringLiteral("DELETE FROM asset_lines WHERE data_id = ? AND user_id = ?"),
            { fromStd(j.get<std::string>()), c.userId });
    }
    return ok();
}

void install(OperationTable &t)
{
    using K = Store::Kind;
    t.add(QStringLiteral("assetline/list"), Access::SignedIn, K::Read, list);
    t.add(QStringLiteral("assetline/init"), Access::SignedIn, K::Write, init);
    t.add(QStringLiteral("assetline/submit"), Access::SignedIn, K::Write, submit);
    t.add(QStringLiteral("assetline/reset"), Access::SignedIn, K::Write, reset);
}
} // namespace

static const ModuleInstaller installer("asset_lines", install);

static const AccountHooks::OnUserDeleted eraseOnClose([](Sql &sql, const QString &userId) {
    sql.exec(QStringLiteral("DELETE FROM asset_lines WHERE user_id = ?"), { userId });
    sql.exec(QStringLiteral("DELETE FROM asset_line_setup WHERE user_id = ?"), { userId });
});
