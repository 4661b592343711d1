/*
 * Sends changes to the user's configuration and profile as POST requests on the "user" module; the
 * caller's JSON is passed on unchanged as the request's value, and no reply data is expected.
 */
#include "core/network/api/user_api.h"

#include "core/network/api/request_fields.h"

QCoro::Task<APIResult<EmptyValue>> UserAPI::updateConfig(QString uid, Json configs) const
{
    CommonRequest r(QStringLiteral("user"), QStringLiteral("updateconfig"));
    r.userId(uid).value(configs);
    return r.post(EmptyParser());
}

QCoro::Task<APIResult<EmptyValue>> UserAPI::updateInfo(QString uid, Json profile) const
{
    CommonRequest r(QStringLiteral("user"), QStringLiteral("update"));
    r.userId(uid).value(profile);
    return r.post(EmptyParser());
}
