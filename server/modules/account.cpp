#include "modules/account_erase.h"
#include "modules/account_hooks.h"
#include "modules/accounts.h"

#include "app/server.h"
#include "app/smtp_sender.h"
#include "common/deploy/security.h"
#include "common/time/clock.h"
#include "http/operation.h"
#include "modules/category_seed.h"
#include "modules/user_profile.h"
#include "util/file_modes.h"
#include "util/secrets.h"
#include "util/server_log.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>

#include <sodium.h>

#include <vector>

// Accounts: codes by e-mail, registration, sign-in by password, tokens,
// profile and settings. Addresses are compared in lower case.

namespace {
std::vector<AccountHooks::UserCreated> &createdHooks()
{
    static std::vector<AccountHooks::UserCreated> h;
    return h;
}
std::vector<AccountHooks::LoginData> &loginHooks()
{
    static std::vector<AccountHooks::LoginData> h;
    return h;
}
std::vector<AccountHooks::UserDeleted> &deletedHooks()
{
    static std::vector<AccountHooks::UserDeleted> h;
    return h;
}
} // namespace

AccountHooks::OnUserCreated::OnUserCreated(UserCreated hook)
{
    createdHooks().push_back(hook);
}

AccountHooks::OnLoginData::OnLoginData(LoginData hook)
{
    loginHooks().push_back(hook);
}

AccountHooks::OnUserDeleted::OnUserDeleted(UserDeleted hook)
{
    deletedHooks().push_back(hook);
}

void AccountHooks::userDeleted(Sql &sql, const QString &userId)
{
    for (UserDeleted h : deletedHooks())
        h(sql, userId);
}

void AccountHooks::userCreated(Sql &sql, const QString &userId)
{
    for (UserCreated h : createdHooks())
        h(sql, userId);
}

void AccountHooks::fillLoginData(const Call &c, const QString &userId, Json &data)
{
    for (LoginData h : loginHooks())
        h(c, userId, data);
}

QString AccountRules::newCode()
{
    static const char alphabet[] = "23456789abcdefghjkmnpqrstuvwxyz";
    QString out;
    for (int i = 0; i < kCodeLength; ++i)
        out += QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]);
    return out;
}

namespace {
using namespace AccountRules;

const QString kWrongCode = QStringLiteral("验证码错误");
const QString kExpired = QStringLiteral("验证码已过期");
const QString kBadInput = QStringLiteral("参数错误");

QString normalizedAddress(const QString &text)
{
    return text.trimmed().toLower();
}

bool isAddress(const QString &a)
{
    static const QRegularExpression re(QStringLiteral("^[^@\\s]{1,64}@[^@\\s]+\\.[^@\\s]+$"));
    return a.size() <= 254 && re.match(a).hasMatch();
}

bool isDigest(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{32}$"));
    return re.match(s).hasMatch();
}

const char *purposeName(int purpose)
{
    switch (purpose) {
    case Register:
        return "registration";
    case ResetPassword:
        return "password reset";
    default:
        return "address binding";
    }
}

// The code as mailed: the same words in English and Chinese, since the
// server does not know which the reader reads.
MailMessage codeMail(const QString &address, int purpose, const QString &code)
{
    const qint64 minutes = kCodeLifetimeSec / 60;
    MailMessage m;
    m.to = address;
    m.subject = QStringLiteral("Dovane verification code / 验证码");
    m.body = QStringLiteral(
        "Your Dovane verification code for %1 is:\n\n    %2\n\n"
        "It is valid for %3 minutes and can be used once. If you did not ask for it, "
        "ignore this mail.\n\n"
        "您的 Dovane 验证码是 %2，%3 分钟内有效，只能使用一次。如非本人操作，请忽略本邮件。\n")
                 .arg(QLatin1String(purposeName(purpose)), code)
                 .arg(minutes);
    return m;
}

// Sends the code by mail when a relay is configured, else writes it where
// the server's owner reads it; only once the request that made the code
// has committed. The log line names the address and the purpose, never the
// code. False when the outbox could not be written.
bool deliverCode(ServerContext &ctx, const QString &address, int purpose, const QString &code)
{
    if (ctx.mail) {
        ctx.mail->post(codeMail(address, purpose, code));
        ServerLog::info(QStringLiteral("verification code (%1) for %2 handed to the mail relay")
                            .arg(QLatin1String(purposeName(purpose)), address));
        return true;
    }
    static QMutex outboxMutex;
    {
        QMutexLocker lock(&outboxMutex);
        const QString path = ctx.config.outboxPath();
        QString why;
        QFile f(path);
        const QString line = QStringLiteral("%1 to=%2 purpose=%3 code=%4\n")
                                 .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate), address,
                                     QString::number(purpose), code);
        const QByteArray bytes = line.toUtf8();
        if (FileModes::ownFile(path, &why)) {
            if (!f.open(QIODevice::Append | QIODevice::Text) || f.write(bytes) != bytes.size() || !f.flush())
                why = f.errorString();
        }
        if (!why.isEmpty()) {
            ServerLog::warn(
                QStringLiteral("could not write a verification code to the outbox %1: %2").arg(path, why));
            return false;
        }
    }
    ServerLog::info(QStringLiteral("verification code (%1) for %2 written to the outbox")
                        .arg(QLatin1String(purposeName(purpose)), address));
    return true;
}

// Failures are counted per client address and address tried, and per
// client address over all it tried: one client guessing is stopped, while
// the owner, from anywhere else, still signs in and keeps the codes sent.
bool isLocked(Sql &db, const QString &client, const QString &address)
{
    const qint64 now = nowSeconds();
    const auto pair = db.one(
        QStringLiteral("SELECT locked_until FROM attempt_failures WHERE client_address = ? AND email = ?"),
        { client, address });
    if (pair && pair->value(QStringLiteral("locked_until")).toLongLong() > now)
        return true;
    const auto all = db.one(QStringLiteral("SELECT COALESCE(SUM(failures), 0) AS n FROM attempt_failures "
                                           "WHERE client_address = ? AND first_failure_at > ?"),
        { client, now - kFailureWindowSec });
    return all && all->value(QStringLiteral("n")).toLongLong() >= kClientFailuresBeforeLock;
}

Reply lockedReply()
{
    return refuse(ErrorCode::kLocked, QStringLiteral("尝试次数过多，请15分钟后再试"));
}

// One more wrong code or password, kept though the request is refused.
Reply countFailure(Sql &db, const QString &client, const QString &address, Reply refusal)
{
    refusal.keepWrites = true;
    const qint64 now = nowSeconds();
    db.exec(QStringLiteral("DELETE FROM attempt_failures WHERE client_address = ? AND first_failure_at <= ? "
                           "AND locked_until <= ?"),
        { client, now - kFailureWindowSec, now });
    const auto r = db.one(QStringLiteral("SELECT failures, first_failure_at FROM attempt_failures "
                                         "WHERE client_address = ? AND email = ?"),
        { client, address });
    int failures = 1;
    qint64 first = now;
    if (r && r->value(QStringLiteral("first_failure_at")).toLongLong() + kFailureWindowSec > now) {
        failures = r->value(QStringLiteral("failures")).toInt() + 1;
        first = r->value(QStringLiteral("first_failure_at")).toLongLong();
    }
    const qint64 lockedUntil = failures >= kFailuresBeforeLock ? now + kLockSec : 0;
    db.exec(
        QStringLiteral("INSERT INTO attempt_failures (client_address, email, failures, first_failure_at, "
                       "locked_until) VALUES (?, ?, ?, ?, ?) ON CONFLICT (client_address, email) DO UPDATE "
                       "SET failures = excluded.failures, first_failure_at = excluded.first_failure_at, "
                       "locked_until = excluded.locked_until"),
        { client, address, failures, first, lockedUntil });
    if (failures == kFailuresBeforeLock)
        ServerLog::warn(
            QStringLiteral("%1 locked for %2 after %3 failed attempts").arg(client, address).arg(failures));
    return refusal;
}

void clearFailures(Sql &db, const QString &client, const QString &address)
{
    db.exec(QStringLiteral("DELETE FROM attempt_failures WHERE client_address = ? AND email = ?"),
        { client, address });
}

// Checks a code and, with `use`, uses it up. None: the code was right.
std::optional<Reply> takeCode(
    Call &c, const QString &address, int purpose, const QString &code, bool use = true)
{
    Sql &db = c.db();
    if (isLocked(db, c.clientAddress, address))
        return lockedReply();
    const auto r = db.one(
        QStringLiteral("SELECT code_digest, expires_at FROM verify_codes WHERE email = ? AND purpose = ?"),
        { address, purpose });
    if (!r || code.isEmpty()
        || !Secrets::sameText(r->value(QStringLiteral("code_digest")).toString(), Secrets::digest(code)))
        return countFailure(db, c.clientAddress, address, refuse(ErrorCode::kWrongCode, kWrongCode));
    if (r->value(QStringLiteral("expires_at")).toLongLong() <= nowSeconds())
        return refuse(ErrorCode::kCodeExpired, kExpired);
    if (!use)
        return std::nullopt;
    db.exec(QStringLiteral("DELETE FROM verify_codes WHERE email = ? AND purpose = ?"), { address, purpose });
    clearFailures(db, c.clientAddress, address);
    return std::nullopt;
}

// A code checked in a write of its own (failures count), before the slow
// password digest, so a wrong code costs no Argon2 run.
std::optional<Reply> checkCodeFirst(Call &c, const QString &address, int purpose, const QString &code)
{
    std::optional<Reply> refused;
    c.transaction(Store::Kind::Write, [&] { refused = takeCode(c, address, purpose, code, false); });
    return refused;
}

QString deviceName(const Call &c)
{
    // The desktop app sends the fixed brand "Windows" on every system; the
    // system's own name ("osvs") tells a person which machine it is.
    const auto decoded = [&c](const char *name) {
        return QString::fromUtf8(QByteArray::fromPercentEncoding(c.header(name))).trimmed().left(100);
    };
    const QString system = decoded("osvs");
    return system.isEmpty() ? decoded("Devname") : system;
}

// A new token for the user: the caller gets the value, the store its digest.
QString issueToken(Call &c, const QString &userId)
{
    const QString token = Secrets::randomHex(32);
    const qint64 now = nowSeconds();
    c.db().exec(
        QStringLiteral("INSERT INTO tokens (token_digest, id, user_id, device_id, device_name, created_at, "
                       "expires_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        { Secrets::digest(token), c.db().nextId(QStringLiteral("token"), 1), userId,
            QString::fromUtf8(c.header("devid")).left(100), deviceName(c), now, now + kTokenLifetimeSec });
    return token;
}

Json loginData(Call &c, const QString &userId)
{
    Json data { { "user", userProfileJson(c, userId) }, { "token", toStd(issueToken(c, userId)) },
        { "books", Json::array() }, { "userconfigs", userConfigsJson(c.db(), userId) } };
    AccountHooks::fillLoginData(c, userId, data);
    return data;
}

std::optional<QString> userIdByAddress(Sql &db, const QString &address)
{
    const auto r = db.one(QStringLiteral("SELECT id FROM users WHERE email = ?"), { address });
    if (!r)
        return std::nullopt;
    return r->value(QStringLiteral("id")).toString();
}

// ---- operations -----------------------------------------------------------

Reply getVerifyCode(Call &c)
{
    const QString address = normalizedAddress(c.field("v"));
    const int purpose = c.field("t").toInt();
    if (!isAddress(address) || purpose < Register || purpose > BindAddress)
        return fail(ErrorCode::kBadRequest, kBadInput);
    Reply reply;
    QString code;
    c.transaction(Store::Kind::Write, [&] {
        Sql &db = c.db();
        if (isLocked(db, c.clientAddress, address)) {
            reply = lockedReply();
            return;
        }
        const bool exists = userIdByAddress(db, address).has_value();
        if (purpose == Register && exists) {
            reply = refuse(ErrorCode::kAccountExists, QStringLiteral("账号已存在"));
            return;
        }
        if (purpose == BindAddress && exists) {
            reply = refuse(ErrorCode::kAccountExists, QStringLiteral("该邮箱已绑定其他账号"));
            return;
        }
        const qint64 now = nowSeconds();
        const auto recent
            = db.one(QStringLiteral("SELECT COUNT(*) AS n, MAX(requested_at) AS last FROM code_requests "
                                    "WHERE email = ? AND requested_at > ?"),
                { address, now - 3600 });
        const auto fromClient
            = db.one(QStringLiteral("SELECT COUNT(*) AS n FROM code_requests WHERE client_address = ? "
                                    "AND requested_at > ?"),
                { c.clientAddress, now - 3600 });
        const int sentToAddress = recent ? recent->value(QStringLiteral("n")).toInt() : 0;
        const qint64 last = recent ? recent->value(QStringLiteral("last")).toLongLong() : 0;
        if (sentToAddress >= kCodesPerAddressPerHour || (sentToAddress > 0 && last + kCodeGapSec > now)
            || (fromClient && fromClient->value(QStringLiteral("n")).toInt() >= kCodesPerClientPerHour)) {
            reply = fail(ErrorCode::kTooMany, QStringLiteral("验证码发送过于频繁，请稍后再试"));
            return;
        }
        const QString made = newCode();
        db.exec(QStringLiteral(
                    "INSERT INTO code_requests (email, client_address, requested_at) VALUES (?, ?, ?)"),
            { address, c.clientAddress, now });
        // A reset for an address nobody has gets an answer like any other, so
        // the answer does not tell which addresses have accounts; no mail goes out.
        if (purpose == ResetPassword && !exists) {
            ServerLog::info(QStringLiteral("password reset asked for an unknown address"));
        } else {
            db.exec(QStringLiteral("INSERT INTO verify_codes (email, purpose, code_digest, expires_at) "
                                   "VALUES (?, ?, ?, ?) ON CONFLICT (email, purpose) DO UPDATE SET "
                                   "code_digest = excluded.code_digest, expires_at = excluded.expires_at"),
                { address, purpose, Secrets::digest(made), now + kCodeLifetimeSec });
            code = made;
        }
        // The client checks a typed code against this digest before it sends it.
        reply
            = ok(Json { { "v", toStd(Security::md5Hex(c.field("v") + c.ctx.config.codeSeparator + made)) } });
    });
    if (!code.isEmpty() && !deliverCode(c.ctx, address, purpose, code))
        return fail(ErrorCode::kServer, QStringLiteral("验证码发送失败，请稍后再试"));
    return reply;
}

Reply registerAccount(Call &c)
{
    const Json v = parseJsonOrDiscarded(c.field("v"));
    if (!v.is_object())
        return fail(ErrorCode::kBadRequest, kBadInput);
    auto text = [&v](const char *key) {
        const auto it = v.find(key);
        return it != v.end() && it->is_string() ? fromStd(it->get<std::string>()) : QString();
    };
    const QString address = normalizedAddress(text("account"));
    const QString pwd = text("pwd");
    const QString name = text("name").trimmed();
    if (!isAddress(address) || !isDigest(pwd) || name.size() > 50 || text("avatar").size() > 500)
        return fail(ErrorCode::kBadRequest, kBadInput);
    if (auto refused = checkCodeFirst(c, address, Register, text("code")))
        return *refused;
    const QString hash = Secrets::hashPassword(pwd);
    if (hash.isEmpty())
        return fail(ErrorCode::kServer, QStringLiteral("服务器繁忙，请稍后再试"));
    Reply reply;
    c.transaction(Store::Kind::Write, [&] {
        if (auto refused = takeCode(c, address, Register, text("code"))) {
            reply = *refused;
            return;
        }
        Sql &db = c.db();
        if (userIdByAddress(db, address)) {
            reply = refuse(ErrorCode::kAccountExists, QStringLiteral("账号已存在"));
            return;
        }
        const QString userId = QString::number(db.nextId(QStringLiteral("user"), 100001));
        db.exec(
            QStringLiteral("INSERT INTO users (id, email, password_hash, name, avatar, configs, created_at) "
                           "VALUES (?, ?, ?, ?, ?, '{}', ?)"),
            { userId, address, hash, name.isEmpty() ? address.section(QLatin1Char('@'), 0, 0) : name,
                text("avatar"), nowSeconds() });
        AccountHooks::userCreated(db, userId);
        // The default book starts with the catalogue in the language the app
        // registered in; seeding is once per book, so a later listing adds nothing.
        CategorySeed::seedDefaultBook(db, userId, CategorySeed::languageTag(c));
        ServerLog::info(QStringLiteral("user %1 registered").arg(userId));
        reply = ok(loginData(c, userId));
    });
    return reply;
}

// The password is checked between two transactions, holding neither a
// lock nor the writer's turn while Argon2 runs; a missing address costs the
// same check, so the answer's time does not tell which addresses exist.
Reply login(Call &c)
{
    const QString address = normalizedAddress(c.field("v"));
    const QString pwd = c.field("pwd");
    bool locked = false;
    QString userId;
    QString hash;
    c.transaction(Store::Kind::Read, [&] {
        locked = isLocked(c.db(), c.clientAddress, address);
        if (locked)
            return;
        if (const auto r = c.db().one(
                QStringLiteral("SELECT id, password_hash FROM users WHERE email = ?"), { address })) {
            userId = r->value(QStringLiteral("id")).toString();
            hash = r->value(QStringLiteral("password_hash")).toString();
        }
    });
    if (locked)
        return lockedReply();
    const bool right = Secrets::verifyPassword(hash, isDigest(pwd) ? pwd : QString()) && isDigest(pwd);
    // A digest made with older settings is made afresh while the password
    // is at hand, so each check costs what new ones do.
    const QString fresh
        = right && Secrets::passwordDigestIsOld(hash) ? Secrets::hashPassword(pwd) : QString();
    Reply reply;
    c.transaction(Store::Kind::Write, [&] {
        Sql &db = c.db();
        // Still the password just checked: a reset meanwhile ends it.
        const auto now = right
            ? db.one(QStringLiteral("SELECT password_hash FROM users WHERE id = ?"), { userId })
            : std::nullopt;
        if (!now || now->value(QStringLiteral("password_hash")).toString() != hash) {
            const Reply refusal = refuse(ErrorCode::kWrongPassword, QStringLiteral("账号或密码错误"));
            reply = isAddress(address) ? countFailure(db, c.clientAddress, address, refusal) : refusal;
            return;
        }
        clearFailures(db, c.clientAddress, address);
        if (!fresh.isEmpty())
            db.exec(QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ?"), { fresh, userId });
        reply = ok(loginData(c, userId));
    });
    return reply;
}

Reply setPassword(Call &c)
{
    const QString address = normalizedAddress(c.field("account"));
    if (!isDigest(c.field("pwd")))
        return fail(ErrorCode::kBadRequest, QStringLiteral("密码格式错误"));
    if (auto refused = checkCodeFirst(c, address, ResetPassword, c.field("code")))
        return *refused;
    const QString hash = Secrets::hashPassword(c.field("pwd"));
    if (hash.isEmpty())
        return fail(ErrorCode::kServer, QStringLiteral("服务器繁忙，请稍后再试"));
    Reply reply;
    c.transaction(Store::Kind::Write, [&] {
        if (auto refused = takeCode(c, address, ResetPassword, c.field("code"))) {
            reply = *refused;
            return;
        }
        const auto userId = userIdByAddress(c.db(), address);
        if (!userId) {
            reply = refuse(ErrorCode::kWrongCode, kWrongCode);
            return;
        }
        c.db().exec(QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ?"), { hash, *userId });
        // Whoever knew the old password is signed out everywhere.
        c.db().exec(QStringLiteral("DELETE FROM tokens WHERE user_id = ?"), { *userId });
        ServerLog::info(QStringLiteral("user %1 set a new password").arg(*userId));
        reply = ok();
    });
    return reply;
}

Reply bindAddress(Call &c)
{
    const QString address = normalizedAddress(c.field("account"));
    if (!isAddress(address) || !isDigest(c.field("pwd")))
        return fail(ErrorCode::kBadRequest, kBadInput);
    if (auto refused = checkCodeFirst(c, address, BindAddress, c.field("code")))
        return *refused;
    const QString hash = Secrets::hashPassword(c.field("pwd"));
    if (hash.isEmpty())
        return fail(ErrorCode::kServer, QStringLiteral("服务器繁忙，请稍后再试"));
    Reply reply;
    c.transaction(Store::Kind::Write, [&] {
        if (auto refused = takeCode(c, address, BindAddress, c.field("code"))) {
            reply = *refused;
            return;
        }
        if (const auto other = userIdByAddress(c.db(), address); other && *other != c.userId) {
            reply = refuse(ErrorCode::kAccountExists, QStringLiteral("该邮箱已绑定其他账号"));
            return;
        }
        c.db().exec(QStringLiteral("UPDATE users SET email = ?, password_hash = ? WHERE id = ?"),
            { address, hash, c.userId });
        reply = ok(Json { { "user", userProfileJson(c, c.userId) } });
    });
    return reply;
}

Reply notSupported(Call &)
{
    return refuse(ErrorCode::kNotSupported, QStringLiteral("此服务器不支持第三方账号登录，请使用邮箱"));
}

Reply logout(Call &c)
{
    c.db().exec(QStringLiteral("DELETE FROM tokens WHERE token_digest = ?"), { c.tokenDigest });
    return ok();
}

Reply deleteAccount(Call &c)
{
    QString hash;
    c.transaction(Store::Kind::Read, [&] {
        if (const auto r
            = c.db().one(QStringLiteral("SELECT password_hash FROM users WHERE id = ?"), { c.userId }))
            hash = r->value(QStringLiteral("password_hash")).toString();
    });
    if (!Secrets::verifyPassword(hash, c.field("pwd")))
        return refuse(ErrorCode::kWrongPassword, QStringLiteral("密码错误"));
    c.transaction(Store::Kind::Write, [&] {
        // What each of the user's devices pulled and pushed goes with the tokens.
        for (const char *marks : { "sync_pull_mark", "sync_push_mark" })
            c.db().exec(
                QStringLiteral("DELETE FROM %1 WHERE token_digest IN (SELECT token_digest FROM tokens "
                               "WHERE user_id = ?)")
                    .arg(QLatin1String(marks)),
                { c.userId });
        c.db().exec(QStringLiteral("DELETE FROM tokens WHERE user_id = ?"), { c.userId });
        AccountHooks::userDeleted(c.db(), c.userId);
        AccountErase::eraseUser(c.ctx, c.db(), c.userId);
    });
    ServerLog::info(QStringLiteral("user %1 closed the account").arg(c.userId));
    return ok();
}

Reply loginRecords(Call &c)
{
    Json list = Json::array();
    for (const Row &r :
        c.db().select(QStringLiteral("SELECT id, token_digest, device_id, device_name, created_at "
                                     "FROM tokens WHERE user_id = ? AND expires_at > ? ORDER BY id DESC"),
            { c.userId, nowSeconds() })) {
        list.push_back(Json { { "id", r.value(QStringLiteral("id")).toLongLong() },
            { "time", r.value(QStringLiteral("created_at")).toLongLong() },
            { "deviceid", toStd(r.value(QStringLiteral("device_id")).toString()) },
            { "iscurrent", r.value(QStringLiteral("token_digest")).toString() == c.tokenDigest ? 1 : 0 },
            { "name", toStd(r.value(QStringLiteral("device_name")).toString()) } });
    }
    return ok(Json { { "list", list } });
}

Reply removeLogin(Call &c)
{
    const int n = c.db().exec(QStringLiteral("DELETE FROM tokens WHERE id = ? AND user_id = ?"),
        { c.field("did").toLongLong(), c.userId });
    if (n == 0)
        return fail(ErrorCode::kNotFound, QStringLiteral("记录不存在"));
    return ok();
}

Reply updateProfile(Call &c)
{
    const Json v = parseJsonOrDiscarded(c.field("v"));
    if (!v.is_object())
        return fail(ErrorCode::kBadRequest, kBadInput);
    if (const auto n = v.find("name"); n != v.end()) {
        const QString name = n->is_string() ? fromStd(n->get<std::string>()).trimmed() : QString();
        if (name.isEmpty() || name.size() > 50)
            return fail(ErrorCode::kBadRequest, kBadInput);
        c.db().exec(QStringLiteral("UPDATE users SET name = ? WHERE id = ?"), { name, c.userId });
    }
    if (const auto a = v.find("avatar"); a != v.end()) {
        const QString avatar = a->is_string() ? fromStd(a->get<std::string>()) : QString();
        if (avatar.size() > 500)
            return fail(ErrorCode::kBadRequest, kBadInput);
        c.db().exec(QStringLiteral("UPDATE users SET avatar = ? WHERE id = ?"), { avatar, c.userId });
    }
    return ok();
}

Reply updateConfigs(Call &c)
{
    const Json v = parseJsonOrDiscarded(c.field("v"));
    if (!v.is_object())
        return fail(ErrorCode::kBadRequest, kBadInput);
    Json configs = userConfigsJson(c.db(), c.userId);
    for (auto it = v.begin(); it != v.end(); ++it)
        configs[it.key()] = it.value();
    const QString text = dumpJsonText(configs);
    if (text.size() > 64 * 1024)
        return fail(ErrorCode::kTooLarge, QStringLiteral("请求内容过大"));
    c.db().exec(QStringLiteral("UPDATE users SET configs = ? WHERE id = ?"), { text, c.userId });
    return ok();
}

Reply profileReply(Call &c)
{
    return ok(Json { { "user", userProfileJson(c, c.userId) } });
}

void install(OperationTable &t)
{
    using K = Store::Kind;
    t.addSteps(QStringLiteral("account/getverifycode"), Access::Public, getVerifyCode);
    t.addSteps(QStringLiteral("account/register"), Access::Public, registerAccount);
    t.addSteps(QStringLiteral("account/login"), Access::Public, login);
    t.addSteps(QStringLiteral("account/setpwd"), Access::Public, setPassword);
    t.addSteps(QStringLiteral("account/bindaccount"), Access::SignedIn, bindAddress);
    t.add(QStringLiteral("account/loginwx"), Access::Public, K::Read, notSupported);
    t.add(QStringLiteral("account/bindwx"), Access::SignedIn, K::Read, notSupported);
    t.add(QStringLiteral("account/bindapple"), Access::SignedIn, K::Read, notSupported);
    t.add(QStringLiteral("account/cancelthirdaccount"), Access::Public, K::Read, notSupported);
    // Nothing outside is ever bound here, so there is nothing to unbind.
    t.add(QStringLiteral("account/unbind"), Access::SignedIn, K::Read, profileReply);
    t.add(QStringLiteral("account/logout"), Access::SignedIn, K::Write, logout);
    t.addSteps(QStringLiteral("account/cancelaccount"), Access::SignedIn, deleteAccount);
    t.add(QStringLiteral("account/loginrecords2"), Access::SignedIn, K::Read, loginRecords);
    t.add(QStringLiteral("account/removelogin"), Access::SignedIn, K::Write, removeLogin);
    t.add(QStringLiteral("user/update"), Access::SignedIn, K::Write, updateProfile);
    t.add(QStringLiteral("user/updateconfig"), Access::SignedIn, K::Write, updateConfigs);
}
} // namespace

static const ModuleInstaller installer("account", install);
