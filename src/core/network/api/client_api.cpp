#include "core/network/api/client_api.h"

QCoro::Task<APIResult<EmptyValue>> ClientAPI::init(QString uid, qint64 version, bool newInstall) const
{
    CommonRequest r(QStringLiteral("client"), QStringLiteral("init"));
    r.userId(uid).value(version);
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

QCoro::Task<APIResult<Json>> ClientAPI::homeActivity(QString uid) const
{
    CommonRequest r(QStringLiteral("active"), QStringLiteral("home"));
    r.userId(uid);
    r.setOnRequestError([](std::optional<int>, std::optional<QString>) { return true; });
    return r.post(HomeActivityParser());
}

QCoro::Task<APIResult<QString>> CommonAPI::getUploadToken(QString uid, UploadFileType kind) const
{
    CommonRequest r(QStringLiteral("common"), QStringLiteral("uploadtoken"));
    r.userId(uid).param(QStringLiteral("dt"), int(kind));
    return r.post(StringValueParser());
}
