#pragma once

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/login_data_parser.h"
#include "core/network/parser/value_parsers.h"

// Sign-in platform codes ("pt").
enum class LoginPlatform { Phone = 2, Weibo = 3, Email = 6, WeChat = 7, Apple = 10 };

// Signed-in device records.
class _LoginRecordListParser : public RecordListParser<LoginRecord> { };

// Create, sign in, bind, unbind and delete an account; signed-in devices.
// Stateless; the pages hand results to the account holder.
class AccountAPI {
public:
    using ErrorCallback = AbsRequest::ErrorCallback;

    QCoro::Task<APIResult<LoginData>> login(
        QString account, QString password, ErrorCallback onRequestError = {}) const;
    QCoro::Task<APIResult<LoginData>> loginByWX(
        QString code, bool webAuth, ErrorCallback onRequestError = {}) const;
    // `register` of the server; `v` is the registration object (registrationJson).
    QCoro::Task<APIResult<LoginData>> registerAccount(Json v) const;
    // t: 1 registration, 3 binding an e-mail address or phone number, 2 any other use.
    QCoro::Task<APIResult<QString>> getVerifyCode(QString account, int t) const;
    // Binding without a password sends the digest of the empty text.
    QCoro::Task<APIResult<User>> bindAccount(
        QString uid, QString account, QString code, std::optional<QString> password) const;
    // `pwd` is already the digest of the new password.
    QCoro::Task<APIResult<EmptyValue>> resetPassword(QString account, QString pwd, QString code) const;
    QCoro::Task<APIResult<User>> bindWX(
        QString uid, QString code, bool webAuth, ErrorCallback onRequestError = {}) const;
    // credential: "userIdentifier", "authorizationCode", "identityToken", "givenName".
    QCoro::Task<APIResult<User>> bindApple(
        QString uid, Json credential, ErrorCallback onRequestError = {}) const;
    QCoro::Task<APIResult<User>> unbind(QString uid, int pt) const;
    QCoro::Task<APIResult<EmptyValue>> logout(QString uid) const;
    // `pwd` is already the digest of the typed password.
    QCoro::Task<APIResult<EmptyValue>> deleteAccount(QString uid, QString pwd) const;
    QCoro::Task<APIResult<EmptyValue>> deleteThirdAccount(
        int pt, QString ptuid, QString accessToken, bool webAuth) const;
    QCoro::Task<APIResult<QList<LoginRecord>>> getLoginRecords(QString uid) const;
    QCoro::Task<APIResult<EmptyValue>> removeLoginRecord(QString uid, qint64 id, QString deviceId) const;

    // The registration object, members in wire order.
    static Json registrationJson(const QString &name, int gender, const QString &password,
        const QString &code, const QString &account, const std::optional<QString> &avatar);
};
