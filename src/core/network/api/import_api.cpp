/*
 * Carries a bill file import through its steps: list the platforms, submit an uploaded file by its
 * key, list the packs, then confirm or delete a pack by its id. Submitting and confirming use the
 * longer kTimeoutSec.
 */
#include "core/network/api/import_api.h"

#include "core/network/api/request_fields.h"

QCoro::Task<APIResult<QList<ImportPlatform>>> ImportAPI::platforms(QString uid) const
{
    return userRequest("import", "platforms", uid).post(ImportPlatformListParser());
}

QCoro::Task<APIResult<ImportPack>> ImportAPI::submit(QString uid, qint64 bookId, QString fileKey,
    QString fileName, qint64 platformId, qint64 accountId, AbsRequest::ErrorCallback onRequestError) const
{
    CommonRequest r = userRequest("import", "submitfile", uid);
    r.bookId(bookId)
        .value(fileKey)
        .param(QStringLiteral("pt"), platformId)
        .param(QStringLiteral("filename"), fileName);
    // An account id of 0 or less leaves the field out, while bookId is sent even as -1.
    if (accountId > 0)
        r.param(QStringLiteral("assetid"), accountId);
    // The callback is the method's own copy, so it can be moved; it must be set before post.
    r.setOnRequestError(std::move(onRequestError));
    return r.post(ImportPackParser(), kTimeoutSec);
}

QCoro::Task<APIResult<QList<ImportPack>>> ImportAPI::packs(QString uid) const
{
    return userRequest("import", "packs", uid).post(ImportPackListParser());
}

QCoro::Task<APIResult<ImportResult>> ImportAPI::confirmResult(QString uid, qint64 packId, bool confirm) const
{
    return userRequest("import", "confirmresult", uid)
        .value(confirm ? 1 : 0)
        .dataId(packId)
        .post(ImportResultParser(), kTimeoutSec);
}

QCoro::Task<APIResult<EmptyValue>> ImportAPI::deletePack(QString uid, qint64 packId) const
{
    return userRequest("import", "deletepack", uid).dataId(packId).post(EmptyParser());
}
