#include "modules/user_profile.h"

#include "http/operation.h"
#include "modules/own_storage.h"
#include "store/store.h"

Json userProfileJson(const Call &c, const QString &userId)
{
    const auto r = c.db().one(
        QStringLiteral("SELECT id, email, name, avatar, created_at FROM users WHERE id = ?"), { userId });
    if (!r)
        return Json();
    const QString avatar = OwnStorage::avatar(c, r->value(QStringLiteral("avatar")).toString());
    return Json { { "id", toStd(userId) }, { "name", toStd(r->value(QStringLiteral("name")).toString()) },
        { "avatar", toStd(avatar) }, { "phone", "" },
        { "email", toStd(r->value(QStringLiteral("email")).toString()) }, { "headerimg", toStd(avatar) },
        { "time", r->value(QStringLiteral("created_at")).toLongLong() }, { "platform", 6 },
        { "weixinid", "" }, { "appleid", "" } };
}

Json userConfigsJson(Sql &sql, const QString &userId)
{
    const auto r = sql.one(QStringLiteral("SELECT configs FROM users WHERE id = ?"), { userId });
    const Json c = r ? parseJsonOrDiscarded(r->value(QStringLiteral("configs")).toString()) : Json();
    return c.is_object() ? c : Json::object();
}
