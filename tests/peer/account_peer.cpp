/*
 * Plays the server's account operations for tests, keeping users in memory. The constructor
 * registers handlers on the API peer; a request then locks the state, counts the call, checks its
 * form fields and answers with success or a refusal. Tests use the public methods to prepare users
 * and to read back what the requests changed. Both sides share the account map and call counters
 * under one mutex, as requests may arrive on another thread than the test's. The private helpers
 * do not lock, so their callers must hold the mutex where they touch that state.
 */
#include "peer/account_peer.h"

#include "common/json/json.h"

#include <QCryptographicHash>
#include <QMutexLocker>
#include <QRandomGenerator>

namespace {
// A new user has an e-mail address but no phone or outside ids, so e-mail is the only way to sign
// in until a test or request adds another.
Json defaults(const QString &userId)
{
    return Json { { "id", toStd(userId) }, { "name", "Amy" }, { "avatar", "" }, { "phone", "" },
        { "email", "amy@example.com" }, { "headerimg", "" }, { "time", 1700000000 }, { "platform", 6 },
        { "weixinid", "" }, { "appleid", "" } };
}

// A missing field, a non-string and an empty string all count as blank.
bool blankField(const Json &profile, const char *key)
{
    const auto it = profile.find(key);
    return it == profile.end() || !it->is_string() || it->get<std::string>().empty();
}

Json parse(const QString &text)
{
    return parseJsonOrDiscarded(text.toUtf8());
}
} // namespace

AccountPeer::AccountPeer(ApiPeer &api)
    : _api(api)
{
    // A profile set here is the one the app's start-up reply brings back too;
    // else that late reply would swap the user under an open page.
    _api.setProfileSource([this](const QString &uid) -> std::optional<Json> {
        // The profile is copied into the result before the lock is released. An unknown user gives
        // nullopt here, whereas profile() answers with the defaults.
        QMutexLocker lock(&_mutex);
        const auto it = _accounts.find(uid);
        if (it == _accounts.end())
            return std::nullopt;
        return it->second.profile;
    });
    _api.addOperation("user/update", [this](const PeerRequest &r, const QString &uid) {
        QMutexLocker lock(&_mutex);
        // Counted before the checks, so calls() includes refused requests too.
        count("user/update");
        const Json v = parse(r.formField(QStringLiteral("v")));
        if (!v.is_object() || (!v.contains("name") && !v.contains("avatar")))
            return apiError(400, QStringLiteral("参数错误"));
        Account &a = account(uid);
        if (v.contains("name")) {
            // The name is checked before anything is written, so a blank name sent with a new
            // avatar changes neither. Trimming serves the check only; the name is stored as sent.
            if (!v["name"].is_string()
                || QString::fromStdString(v["name"].get<std::string>()).trimmed().isEmpty())
                return apiError(400, QStringLiteral("昵称不能为空"));
            a.profile["name"] = v["name"];
        }
        if (v.contains("avatar"))
            a.profile["avatar"] = v["avatar"];
        return apiOk();
    });
    _api.addOperation("account/bindwx", [this](const PeerRequest &r, const QString &uid) {
        QMutexLocker lock(&_mutex);
        count("account/bindwx");
        const std::string code = toStd(r.formField(QStringLiteral("wxcode")));
        if (code.empty())
            return apiError(400, QStringLiteral("参数错误"));
        // The code itself is stored as the outside id, so equal codes mean the same outside user.
        // The caller's own entry is skipped, which lets a user bind the same code again.
        for (const auto &[id, other] : _accounts)
            if (id != uid && other.profile.value("weixinid", std::string()) == code)
                return apiRefuse(40006, QStringLiteral("该微信已绑定其他账号"));
        Account &a = account(uid);
        a.profile["weixinid"] = code;
        return apiOk(Json { { "user", a.profile } });
    });
    _api.addOperation("account/unbind", [this](const PeerRequest &r, const QString &uid) {
        QMutexLocker lock(&_mutex);
        count("account/unbind");
        Account &a = account(uid);
        const int pt = r.formField(QStringLiteral("pt")).toInt();
        // toInt() gives 0 for a missing or malformed kind, which matches no field and ends in the
        // 400 below.
        const char *field = pt == 2 ? "phone" : pt == 6 ? "email" : pt == 7 ? "weixinid" : nullptr;
        if (!field)
            return apiError(400, QStringLiteral("参数错误"));
        // The change is tried on a copy, so a refusal leaves the profile as it was. For a new
        // user, kind 6 would blank the e-mail and leave all four fields empty, giving 40020. The
        // appleid counts as a way to sign in although no kind here clears it.
        Json after = a.profile;
        after[field] = "";
        const bool anyLeft = !blankField(after, "phone") || !blankField(after, "email")
            || !blankField(after, "weixinid") || !blankField(after, "appleid");
        if (!anyLeft)
            return apiRefuse(40020, QStringLiteral("请先绑定其他登录方式"));
        a.profile = after;
        return apiOk(Json { { "user", a.profile } });
    });
    _api.addOperation("account/loginrecords2", [this](const PeerRequest &, const QString &uid) {
        QMutexLocker lock(&_mutex);
        count("account/loginrecords2");
        return apiOk(Json { { "list", account(uid).devices } });
    });
    _api.addOperation("account/removelogin", [this](const PeerRequest &r, const QString &uid) {
        QMutexLocker lock(&_mutex);
        count("account/removelogin");
        Json &list = account(uid).devices;
        const qint64 did = r.formField(QStringLiteral("did")).toLongLong();
        const std::string device = toStd(r.formField(QStringLiteral("v")));
        // Both the record id and the device id must match. Erasing invalidates the iterator, so
        // the handler returns at once instead of continuing the loop.
        for (auto it = list.begin(); it != list.end(); ++it)
            if ((*it)["id"].get<qint64>() == did && (*it).value("deviceid", std::string()) == device) {
                list.erase(it);
                return apiOk();
            }
        return apiError(404, QStringLiteral("记录不存在"));
    });
    _api.addOperation("account/cancelaccount", [this](const PeerRequest &r, const QString &uid) {
        QMutexLocker lock(&_mutex);
        count("account/cancelaccount");
        Account &a = account(uid);
        // An empty hash means no password was ever set, and such an account is refused whatever is
        // sent. Otherwise the sent digest is hashed with the stored salt and compared.
        if (a.passwordHash.isEmpty() || hash(a.salt, r.formField(QStringLiteral("pwd"))) != a.passwordHash)
            return apiRefuse(40002, QStringLiteral("密码错误"));
        a.deleted = true;
        return apiOk();
    });
    // Open to callers without a session as well: the outside token proves the account.
    _api.addPublicOperation("account/cancelthirdaccount", [this](const PeerRequest &r, const QString &uid) {
        QMutexLocker lock(&_mutex);
        count("account/cancelthirdaccount");
        const int pt = r.formField(QStringLiteral("pt")).toInt();
        const QString token = r.formField(QStringLiteral("access_token"));
        // With a session only the caller's own account can match; without one, all accounts are
        // tried. The empty-token test matters because an account with no outside login has kind 0
        // and an empty token, which a request lacking both fields would otherwise match.
        for (auto &[id, a] : _accounts)
            if ((uid.isEmpty() || id == uid) && a.outsideKind == pt && !token.isEmpty()
                && a.outsideToken == token) {
                a.deleted = true;
                return apiOk();
            }
        return apiRefuse(40003, QStringLiteral("授权失败"));
    });
}

// Finds the user or creates one with the default profile. Call it with the mutex held. The
// reference stays valid while other users are added, because std::map does not move its entries.
AccountPeer::Account &AccountPeer::account(const QString &userId)
{
    auto it = _accounts.find(userId);
    if (it == _accounts.end()) {
        it = _accounts.emplace(userId, Account {}).first;
        it->second.profile = defaults(userId);
    }
    return it->second;
}

// SHA-256 in hex over "salt:digest", where the digest is what the client sends, not the plain
// password.
QString AccountPeer::hash(const QString &salt, const QString &digest)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + QLatin1Char(':') + digest).toUtf8(), QCryptographicHash::Sha256)
            .toHex());
}

// The mutex must already be held: QMutex is not recursive, so locking again here would deadlock.
void AccountPeer::count(const char *action)
{
    ++_calls[action];
}

// Overwrites only the fields given, and an empty password keeps the earlier one. A new password
// gets a fresh random salt and goes through md5Hex first, so a request's "pwd" must equal md5Hex
// of the password set here.
void AccountPeer::setProfile(const QString &userId, const Json &fields, const QString &password)
{
    QMutexLocker lock(&_mutex);
    Account &a = account(userId);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        a.profile[it.key()] = it.value();
    if (!password.isEmpty()) {
        a.salt = QString::number(QRandomGenerator::global()->generate64(), 36);
        a.passwordHash = hash(a.salt, Security::md5Hex(password));
    }
}

// An unknown user reads as the defaults without being created.
Json AccountPeer::profile(const QString &userId) const
{
    QMutexLocker lock(&_mutex);
    const auto it = _accounts.find(userId);
    return it == _accounts.end() ? defaults(userId) : it->second.profile;
}

void AccountPeer::setOutsideAccount(const QString &userId, int kind, const QString &accessToken)
{
    QMutexLocker lock(&_mutex);
    Account &a = account(userId);
    a.outsideKind = kind;
    a.outsideToken = accessToken;
}

// Field types matter: account/removelogin reads "id" as a 64-bit number and "deviceid" as a
// string. Entries keep the order in which they were added.
void AccountPeer::addDevice(
    const QString &userId, qint64 id, const QString &deviceId, const QString &name, qint64 time, bool current)
{
    QMutexLocker lock(&_mutex);
    account(userId).devices.push_back(Json { { "id", id }, { "time", time }, { "deviceid", toStd(deviceId) },
        { "iscurrent", current ? 1 : 0 }, { "name", toStd(name) } });
}

Json AccountPeer::devices(const QString &userId) const
{
    QMutexLocker lock(&_mutex);
    const auto it = _accounts.find(userId);
    return it == _accounts.end() ? Json::array() : it->second.devices;
}

bool AccountPeer::deleted(const QString &userId) const
{
    QMutexLocker lock(&_mutex);
    const auto it = _accounts.find(userId);
    return it != _accounts.end() && it->second.deleted;
}

// An action that was never requested gives 0 and adds no counter.
int AccountPeer::calls(const char *action) const
{
    QMutexLocker lock(&_mutex);
    const auto it = _calls.find(action);
    return it == _calls.end() ? 0 : it->second;
}
