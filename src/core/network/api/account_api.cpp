/*
 * Turns account operations such as sign-in, binding and sign-out into one form POST each, and
 * keeps no state between calls. Each network method fills a local CommonRequest and hands a parser
 * to post, whose task yields the APIResult. These methods are not coroutines themselves: post
 * copies the request into its own coroutine, so the local may go out of scope before the task
 * finishes. The parser runs only on code 200; other outcomes come back without data.
 * registrationJson sends nothing and builds the object that registerAccount posts.
 */
#include "core/network/api/account_api.h"

#include "common/deploy/security.h"
#include "core/network/api/request_fields.h"

namespace {
// "webauth" travels as "1" or "0"; a bool given straight to param would become "true" or "false".
int flag(bool b)
{
    return b ? 1 : 0;
}
// The three bind calls and unbind share this parser, so a change of key here reaches all four.
UserParser userUnderKey()
{
    return UserParser(QStringLiteral("user"));
}
} // namespace

QCoro::Task<APIResult<LoginData>> AccountAPI::login(
    QString account, QString password, ErrorCallback onRequestError) const
{
    CommonRequest r(QStringLiteral("account"), QStringLiteral("login"));
    // The setters of CommonRequest come first in a chain because param returns AbsRequest&, which
    // has no value or userId.
    r.value(account).param(QStringLiteral("pwd"), Security::md5Hex(password));
    r.setOnRequestError(std::move(onRequestError));
    // The sign-in page says in place that no server answers.
    r.quietWhenUnreachable = true;
    return r.post(LoginDataParser());
}

QCoro::Task<APIResult<LoginData>> AccountAPI::loginByWX(
    QString code, bool webAuth, ErrorCallback onRequestError) const
{
    CommonRequest r(QStringLiteral("account"), QStringLiteral("loginwx"));
    r.param(QStringLiteral("wxcode"), code).param(QStringLiteral("webauth"), flag(webAuth));
    r.setOnRequestError(std::move(onRequestError));
    return r.post(LoginDataParser());
}

QCoro::Task<APIResult<LoginData>> AccountAPI::registerAccount(Json v) const
{
    CommonRequest r(QStringLiteral("account"), QStringLiteral("register"));
    r.value(v);
    r.quietWhenUnreachable = true;
    return r.post(LoginDataParser());
}

QCoro::Task<APIResult<QString>> AccountAPI::getVerifyCode(QString account, int t) const
{
    CommonRequest r(QStringLiteral("account"), QStringLiteral("getverifycode"));
    r.value(account).type(t);
    r.quietWhenUnreachable = true;
    return r.post(StringValueParser());
}

QCoro::Task<APIResult<User>> AccountAPI::bindAccount(
    QString uid, QString account, QString code, std::optional<QString> password) const
{
    CommonRequest r(QStringLiteral("account"), QStringLiteral("bindaccount"));
    // "pwd" is sent even when no password is given, since value_or makes it a text; an empty
    // optional passed to param would leave the field out.
    r.userId(uid)
        .param(QStringLiteral("account"), account)
        .param(QStringLiteral("code"), code)
        .param(QStringLiteral("pwd"), Security::md5Hex(password.value_or(QString())));
    return r.post(userUnderKey());
}

QCoro::Task<APIResult<EmptyValue>> AccountAPI::resetPassword(QString account, QString pwd, QString code) const
{
    CommonRequest r(QStringLiteral("account"), QStringLiteral("setpwd"));
    // "pwd" goes out unchanged; hashing it here as login does would send the digest of a digest.
    r.param(QStringLiteral("account"), account)
        .param(QStringLiteral("code"), code)
        .param(QStringLiteral("pwd"), pwd);
    return r.post(EmptyParser());
}

QCoro::Task<APIResult<User>> AccountAPI::bindWX(
    QString uid, QString code, bool webAuth, ErrorCallback onRequestError) const
{
    CommonRequest r(QStringLiteral("account"), QStringLiteral("bindwx"));
    r.userId(uid).param(QStringLiteral("wxcode"), code).param(QStringLiteral("webauth"), flag(webAuth));
    r.setOnRequestError(std::move(onRequestError));
    return r.post(userUnderKey());
}

QCoro::Task<APIResult<User>> AccountAPI::bindApple(
    QString uid, Json credential, ErrorCallback onRequestError) const
{
    CommonRequest r(QStringLiteral("account"), QStringLiteral("bindapple"));
    r.userId(uid).value(credential);
    r.setOnRequestError(std::move(onRequestError));
    return r.post(userUnderKey());
}

QCoro::Task<APIResult<User>> AccountAPI::unbind(QString uid, int pt) const
{
    CommonRequest r(QStringLiteral("account"), QStringLiteral("unbind"));
    // The int reaches the wire as decimal text, so WeChat, platform 7, is sent as "7".
    r.userId(uid).param(QStringLiteral("pt"), pt);
    return r.post(userUnderKey());
}

QCoro::Task<APIResult<EmptyValue>> AccountAPI::logout(QString uid) const
{
    CommonRequest r(QStringLiteral("account"), QStringLiteral("logout"));
    r.userId(uid);
    return r.post(EmptyParser());
}

QCoro::Task<APIResult<EmptyValue>> AccountAPI::deleteAccount(QString uid, QString pwd) const
{
    CommonRequest r(QStringLiteral("account"), QStringLiteral("cancelaccount"));
    r.userId(uid).param(QStringLiteral("pwd"), pwd);
    return r.post(EmptyParser());
}

// Unlike deleteAccount, this sets neither a user id nor "pwd"; the platform, "ptuid" and the
// access token go in their place.
QCoro::Task<APIResult<EmptyValue>> AccountAPI::deleteThirdAccount(
    int pt, QString ptuid, QString accessToken, bool webAuth) const
{
    CommonRequest r(QStringLiteral("account"), QStringLiteral("cancelthirdaccount"));
    r.param(QStringLiteral("pt"), pt)
        .param(QStringLiteral("ptuid"), ptuid)
        .param(QStringLiteral("access_token"), accessToken)
        .param(QStringLiteral("webauth"), flag(webAuth));
    return r.post(EmptyParser());
}

QCoro::Task<APIResult<QList<LoginRecord>>> AccountAPI::getLoginRecords(QString uid) const
{
    CommonRequest r(QStringLiteral("account"), QStringLiteral("loginrecords2"));
    r.userId(uid);
    return r.post(_LoginRecordListParser());
}

QCoro::Task<APIResult<EmptyValue>> AccountAPI::removeLoginRecord(
    QString uid, qint64 id, QString deviceId) const
{
    CommonRequest r(QStringLiteral("account"), QStringLiteral("removelogin"));
    r.userId(uid).dataId(id).value(deviceId);
    return r.post(EmptyParser());
}

Json AccountAPI::registrationJson(const QString &name, int gender, const QString &password,
    const QString &code, const QString &account, const std::optional<QString> &avatar)
{
    Json v = Json::object();
    v["name"] = toStd(name.trimmed());
    // Stored as text, not as a JSON number: 1 becomes "1".
    v["gender"] = toStd(QString::number(gender));
    // Trimmed before hashing, so " abc " and "abc" give the same digest.
    v["pwd"] = toStd(Security::md5Hex(password.trimmed()));
    v["code"] = toStd(code);
    v["account"] = toStd(account);
    // Without an avatar the member stays in the object as an explicit null.
    v["avatar"] = avatar ? Json(toStd(*avatar)) : Json(nullptr);
    return v;
}
