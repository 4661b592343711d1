#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// What getUploadToken found; source is "cache" or "network".
struct UploadTokenResult {
    std::optional<QString> token;
    QString source = QStringLiteral("network");
    int attempts = 1; // 0 from the cache, else 1 or 2
    std::optional<qint64> cacheAgeSeconds;
    std::optional<qint64> cacheRemainingSeconds;
    std::optional<int> status; // result code of the last request
    std::optional<QString> error; // server message of the last request
};

struct UploadTokenAttempt {
    std::optional<QString> token;
    int status = -1;
    std::optional<QString> error;
};

// The object-storage upload token of the signed-in user, kept in the
// settings store for 6600 seconds after it was fetched (never past the
// token's own deadline). It belongs to the user it was fetched for: another
// user never gets it, sign-out drops it, and so does a refusal by the
// storage. The token itself is never logged.
class UploadTokenCache {
public:
    static constexpr qint64 kReuseSeconds = 6600;
    static const QString kTokenKey; // "qiniu_upload_token_1", encrypted
    static const QString kTimeKey; // "qiniu_upload_tokentime_1"
    static const QString kOwnerKey; // user id the token was fetched for

    static QCoro::Task<UploadTokenResult> getUploadToken();
    // One request to the server; a token is stored only while the user it
    // was asked for is still the signed-in one.
    static QCoro::Task<UploadTokenAttempt> requestUploadToken();

    // The storage refused `token`: forget it when it is the stored one.
    static void dropRefused(const QString &token);
    static void drop();
    // Called on every account hand-over: a token of anyone else than the
    // signed-in user goes.
    static void followAccount();
};
