// The record of each user's default book -1 and its schema step.
#include "modules/default_book.h"

#include "common/rules/default_book_name.h"
#include "modules/account_hooks.h"
#include "store/migrations.h"
#include "store/store.h"

namespace {

Json textOrNull(const QVariant &v)
{
    return v.isNull() ? Json(nullptr) : Json(toStd(v.toString()));
}

// The row exists from registration, or from the schema step for users made
// before it; a user without one (made by hand in the store) gets it now.
void ensure(Sql &db, const QString &userId)
{
    db.exec(QStringLiteral("INSERT INTO default_book (userid, createtime, sort) SELECT id, created_at, 0 "
                           "FROM users WHERE id = ? ON CONFLICT (userid) DO NOTHING"),
        { userId });
}

const MigrationSteps steps {
    { 107, "each user's default book",
        [](Sql &s) {
            s.exec(
                QStringLiteral("CREATE TABLE default_book (userid TEXT PRIMARY KEY, name TEXT, cover TEXT, "
                               "config TEXT, sort INTEGER NOT NULL DEFAULT 0, createtime BIGINT NOT NULL)"));
            // Users already here had their default book since they registered.
            s.exec(QStringLiteral(
                "INSERT INTO default_book (userid, createtime, sort) SELECT id, created_at, 0 FROM users"));
        } },
};

// Made with the user: its creation is the registration.
const AccountHooks::OnUserCreated created(ensure);

const AccountHooks::OnUserDeleted deleted([](Sql &db, const QString &userId) {
    db.exec(QStringLiteral("DELETE FROM default_book WHERE userid = ?"), { userId });
});

} // namespace

namespace DefaultBook {

Json view(Sql &db, const QString &userId)
{
    const std::optional<Row> r = db.one(
        QStringLiteral("SELECT u.created_at, d.name, d.cover, d.config, d.sort, d.createtime FROM users u "
                       "LEFT JOIN default_book d ON d.userid = u.id WHERE u.id = ?"),
        { userId });
    const auto value = [&](const char *column) { return r ? r->value(QLatin1String(column)) : QVariant(); };
    const QVariant created = value("createtime").isNull() ? value("created_at") : value("createtime");
    Json b = Json::object();
    b["bookid"] = -1;
    b["userid"] = toStd(userId);
    b["name"] = textOrNull(value("name"));
    b["cover"] = textOrNull(value("cover"));
    b["createtime"] = created.toLongLong();
    b["sort"] = value("sort").toLongLong();
    b["type"] = nullptr;
    b["visible"] = 1; // the default book is never hidden
    b["membercount"] = 1;
    b["typename"] = nullptr;
    b["memberid"] = nullptr;
    b["config"] = textOrNull(value("config"));
    return b;
}

QVariant chosenName(const QString &name)
{
    if (DefaultBookName::isUnchosen(name))
        return QVariant();
    return name.trimmed();
}

void update(Sql &db, const QString &userId, const QVariant &name, const QVariant &cover)
{
    ensure(db, userId);
    db.exec(QStringLiteral("UPDATE default_book SET name = ?, cover = ? WHERE userid = ?"),
        { name, cover, userId });
}

void setConfig(Sql &db, const QString &userId, const QVariant &config)
{
    ensure(db, userId);
    db.exec(QStringLiteral("UPDATE default_book SET config = ? WHERE userid = ?"), { config, userId });
}

void setSort(Sql &db, const QString &userId, qint64 sort)
{
    ensure(db, userId);
    db.exec(QStringLiteral("UPDATE default_book SET sort = ? WHERE userid = ?"), { sort, userId });
}

} // namespace DefaultBook
