/*
 * Builds the client's start-up, feedback and home activity requests and posts each with its own
 * parser.
 */
#include "core/network/api/client_api.h"

#include "core/network/api/request_fields.h"

QCoro::Task<APIResult<EmptyValue>> ClientAPI::init(QString uid, qint64 version, bool newInstall) const
{
    CommonRequest r(QStringLiteral("client"), QStringLiteral("init"));
    r.userId(uid).value(version);
    // The field is sent only for a new install; otherwise it is absent, not 0.
    if (newInstall)
        r.param(QStringLiteral("newinstall"), 1);
    return r.post(EmptyParser());
}

QCoro::Task<APIResult<QString>> ClientAPI::checkFeedback2(QString uid) const
{
    CommonRequest r(QStringLiteral("client"), QStringLiteral("checkfeedback2"));
    r.userId(uid);
    return r.post(StringValueParser());
}

QCoro::Task<APIResult<HomeActivity>> ClientAPI::homeActivity(QString uid) const
{
    CommonRequest r(QStringLiteral("active"), QStringLiteral("home"));
    r.userId(uid);
    // Returning true for every code and message claims each error as handled, which keeps this
    // request silent. It has to be set before post.
    r.setOnRequestError([](std::optional<int>, std::optional<QString>) { return true; });
    return r.post(HomeActivityParser());
}
