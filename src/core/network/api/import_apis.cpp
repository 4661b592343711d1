/*
 * Sends the bill import requests and the automation requests, with one local helper that starts
 * each of them for a user. Import replies go to shared parsers, while the two automation replies
 * are unpacked by the parsers defined here, each of which takes a single key out of the data
 * object.
 */
#include "core/network/api/import_apis.h"

namespace {
// Every call starts a fresh request, so no field carries over from an earlier one.
CommonRequest request(const char *module, const char *action, const QString &uid)
{
    // The names arrive as pointers, so QStringLiteral, which needs a literal, cannot be used.
    CommonRequest r(QString::fromLatin1(module), QString::fromLatin1(action));
    r.userId(uid);
    return r;
}
} // namespace

QCoro::Task<APIResult<QList<ImportPlatform>>> ImportAPI::platforms(QString uid) const
{
    return request("import", "platforms", uid).post(ImportPlatformListParser());
}

QCoro::Task<APIResult<Json>> ImportAPI::submit(QString uid, qint64 bookId, QString fileKey, QString fileName,
                                               qint64 platformId, qint64 accountId,
                                               AbsRequest::ErrorCallback onRequestError) const
{
    CommonRequest r = request("import", "submitfile", uid);
    r.bookId(bookId)
        .value(fileKey)
        .param(QStringLiteral("pt"), platformId)
        .param(QStringLiteral("filename"), fileName);
    // Account 0 or less means no account, and the field is then absent.
    if (accountId > 0)
        r.param(QStringLiteral("assetid"), accountId);
    r.setOnRequestError(std::move(onRequestError));
    return r.post(ImportPackParser(), kTimeoutSec);
}

QCoro::Task<APIResult<QList<Json>>> ImportAPI::packs(QString uid) const
{
    return request("import", "packs", uid).post(ImportPackListParser());
}

QCoro::Task<APIResult<ImportResult>> ImportAPI::confirmResult(QString uid, qint64 packId, bool confirm) const
{
    return request("import", "confirmresult", uid)
        .value(confirm ? 1 : 0)
        .dataId(packId)
        .post(ImportResultParser(), kTimeoutSec);
}

QCoro::Task<APIResult<EmptyValue>> ImportAPI::deletePack(QString uid, qint64 packId) const
{
    return request("import", "deletepack", uid).dataId(packId).post(EmptyParser());
}

std::optional<QString> ShortcutsInitResultParser::parseFromJson(const std::optional<Json> &data) const
{
    // The object and key checks come before the read because the const operator[] cannot add a
    // missing key. Data such as {} gives none.
    if (!data || !data->is_object() || !data->contains("url"))
        return std::nullopt;
    return RecordReaders::text((*data)["url"]);
}

std::optional<Json> AutoRecordStatusInfoParser::parseFromJson(const std::optional<Json> &data) const
{
    // A reply without "usage" yields none, so the caller can tell it from a quota that was read.
    if (!data || !data->is_object() || !data->contains("usage"))
        return std::nullopt;
    return RecordReaders::object((*data)["usage"]);
}

QCoro::Task<APIResult<QString>> AutoRecordAPI::getShortcutsUrlV2(QString uid) const
{
    return request("autorecord", "shortcutsv2", uid).post(ShortcutsInitResultParser());
}

QCoro::Task<APIResult<Json>> AutoRecordAPI::getStatus(QString uid) const
{
    return request("autorecord", "status", uid).post(AutoRecordStatusInfoParser());
}
