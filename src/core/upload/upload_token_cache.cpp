/*
 * Hands out the upload token of the signed-in user, from the settings store while it is still
 * usable and from the server otherwise. Token, owner and fetch time are separate entries that are
 * judged together: getUploadToken reuses the token only if all three fit, and requestUploadToken
 * writes them after a successful fetch. dropRefused and followAccount remove them once the token
 * was refused or belongs to someone else.
 */
#include "core/upload/upload_token_cache.h"
#include "core/network/request_origin.h"

#include "common/time/clock.h"
#include "core/kv/kv.h"
#include "core/network/api/common_api.h"
#include "core/session/session_context.h"
#include "services/qiniu/qiniu_storage.h"

const QString UploadTokenCache::kTokenKey = QStringLiteral("qiniu_upload_token_1");
const QString UploadTokenCache::kTimeKey = QStringLiteral("qiniu_upload_tokentime_1");
const QString UploadTokenCache::kOwnerKey = QStringLiteral("qiniu_upload_token_uid_1");

namespace {

std::optional<QString> storedToken()
{
    try {
        const auto t = KV::getSysString(UploadTokenCache::kTokenKey, std::nullopt, true);
        if (t && !t->isEmpty())
            return t;
    } catch (...) {
        // An unreadable token counts as none.
    }
    return std::nullopt;
}

QString storedOwner()
{
    try {
        return KV::getSysString(UploadTokenCache::kOwnerKey).value_or(QString());
    } catch (...) {
        return {};
    }
}

// Zero stands for no usable time, which getUploadToken treats as no cached token.
qint64 storedTime()
{
    try {
        return KV::getSysInt(UploadTokenCache::kTimeKey).value_or(0);
    } catch (...) {
        return 0;
    }
}

} // namespace

QCoro::Task<UploadTokenResult> UploadTokenCache::getUploadToken()
{
    const qint64 stored = storedTime();
    const qint64 now = nowSeconds();
    UploadTokenResult r;
    if (stored > 0) {
        // Age and remainder are reported even when the token is then not reused. A token fetched
        // 6000 seconds ago has 600 left; one fetched 7000 seconds ago has -400.
        r.cacheAgeSeconds = now - stored;
        r.cacheRemainingSeconds = kReuseSeconds - *r.cacheAgeSeconds;
    }
    const std::optional<QString> token = storedToken();
    const QString user = SessionContext::instance().loginUserId();
    // The limit is inclusive: at an age of exactly 6600 seconds the token is still reused, at 6601
    // it is not.
    if (token && stored > 0 && stored + kReuseSeconds >= now && !user.isEmpty() && storedOwner() == user) {
        const std::optional<qint64> deadline = Storage::deadlineOfToken(*token);
        // A token without a readable deadline is bound by the reuse time alone.
        if (!deadline || now < *deadline) {
            r.token = token;
            r.source = QStringLiteral("cache");
            r.attempts = 0;
            co_return r;
        }
    }
    if (user.isEmpty()) {
        // Signed out: the server would refuse; the waiting items fail here.
        r.attempts = 0;
        r.error = QStringLiteral("not signed in");
        co_return r;
    }
    UploadTokenAttempt attempt = co_await requestUploadToken();
    r.attempts = 1;
    // One retry at most, and its status and error replace those of the first try. A successful
    // reply with an empty token also counts as no token and is retried.
    if (!attempt.token) {
        attempt = co_await requestUploadToken();
        r.attempts = 2;
    }
    r.source = QStringLiteral("network");
    r.token = attempt.token;
    r.status = attempt.status;
    r.error = attempt.error;
    co_return r;
}

QCoro::Task<UploadTokenAttempt> UploadTokenCache::requestUploadToken()
{
    // Read before the request is awaited, so that the check afterwards can compare the user who
    // asked with the one signed in by then.
    const QString user = SessionContext::instance().loginUserId();
    const APIResult<QString> result = co_await BackgroundRequests::run(
        [&] { return CommonAPI().getUploadToken(user, UploadFileType::billImage); });
    UploadTokenAttempt a;
    a.status = result.ec.value_or(-1);
    if (!result.isSuccess()) {
        a.error = result.em;
        co_return a;
    }
    const QString token = result.data.value_or(QString());
    a.token = token.isEmpty() ? std::nullopt : std::optional<QString>(token);
    // A sign-out or a switch of user while the request ran: the token is
    // handed to the batch that asked, but is not kept for whoever comes next.
    if (a.token && !user.isEmpty() && SessionContext::instance().loginUserId() == user) {
        try {
            // Owner and time are written only once the token itself was saved.
            if (KV::saveSysString(kTokenKey, token, true)) {
                KV::saveSysString(kOwnerKey, user);
                KV::saveSysInt(kTimeKey, nowSeconds());
            }
        } catch (...) {
            // Without a cipher the token is simply not kept.
        }
    }
    co_return a;
}

void UploadTokenCache::dropRefused(const QString &token)
{
    // With nothing stored the comparison is false. A newer token fetched in the meantime differs
    // from the refused one and so survives.
    if (storedToken() == token)
        drop();
}

void UploadTokenCache::drop()
{
    KV::removeSys(kTokenKey);
    KV::removeSys(kTimeKey);
    KV::removeSys(kOwnerKey);
}

void UploadTokenCache::followAccount()
{
    const QString user = SessionContext::instance().loginUserId();
    // A leftover time entry alone needs no cleaning, since no token is reused without its text and
    // owner.
    if (!KV::containsKey(kTokenKey) && !KV::containsKey(kOwnerKey))
        return;
    if (user.isEmpty() || storedOwner() != user)
        drop();
}
