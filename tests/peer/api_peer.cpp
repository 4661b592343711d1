/*
 * Answers the client's form-POST API calls from an in-memory store. Requests to routes registered
 * through on() pass through handle(), which holds one mutex while it picks a planned fault, checks
 * the signature headers, resolves the user token and then runs the operation. Operations read and
 * change the per-user lists, tokens and verification codes, and draw new ids from a shared
 * counter. Test code reaches the same state through public methods that take the mutex themselves,
 * so operations must use the private helpers instead. Faults are planned through failNext() or the
 * control paths.
 */
#include "peer/api_peer.h"

#include "common/deploy/deploy_settings.h"

#include <QCryptographicHash>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>

// "data" is present even when a caller passes nothing, because the default argument is an empty
// object. Only the NoData fault in handle() takes it away again.
PeerResponse apiOk(const Json &data, const QString &em)
{
    return PeerResponse::json(Json { { "ec", 200 }, { "em", toStd(em) }, { "data", data } });
}

PeerResponse apiError(int ec, const QString &em)
{
    return PeerResponse::json(Json { { "ec", ec }, { "em", toStd(em) } });
}

// The refusal is encoded twice: "em" is a string that itself holds JSON. apiRefuse(40005, "x")
// gives "ec" 8888 and an "em" whose text is {"code":40005,"msg":"x"}, so the reader has to parse
// "em" a second time to reach the inner code.
PeerResponse apiRefuse(int innerCode, const QString &msg)
{
    return apiError(8888, dumpJsonText(Json { { "code", innerCode }, { "msg", toStd(msg) } }));
}

namespace {
// Paths whose caller need not be signed in.
const char *const kPublicPaths[] = {
    "account/login",
    "account/loginwx",
    "account/register",
    "account/getverifycode",
    "account/setpwd",
    "account/cancelthirdaccount",
    "category/iconlist",
    "book/typeList",
    "settings/headimages",
    "asset/typelist",
    "asset/banklist",
    "client/init",
};

// Operations answered with an empty success unless a handler below does more.
const char *const kPlainPaths[] = {
    "client/checkfeedback2",
    "active/home",
    "common/uploadtoken",
    "category/submitmultiple",
    "category/reorder2",
    "category/movesubcate",
    "category/changelevel",
    "category/deletecheckv2",
    "tag/deletegroup",
    "tag/archivetag",
    "tag/reordergroup",
    "tag/reordertag",
    "book/copy",
    "book/reorder",
    "book/visible",
    "book/config",
    "book/deletecheck",
    "data/clearbook",
    "book/infobycode",
    "book/members",
    "book/quit",
    "data/mergebookv2",
    "bill/refund2",
    "billbatch/deletev2",
    "billbatch/modify",
    "asset/listloan",
    "asset/deletecheck",
    "asset/visible",
    "asset/reorder",
    "asset/finish",
    "asset_group/list",
    "asset_group/submit",
    "asset_group/delete",
    "asset_group/addasset",
    "asset_group/removeasset",
    "asset_group/reorder",
    "assetline/list",
    "assetline/init",
    "assetline/submit",
    "assetline/reset",
    "installment/list",
    "installment/submit",
    "installment/config",
    "installment/prepay",
    "installment/delete",
    "repeat_task/list",
    "repeat_task/submit",
    "repeat_task/toggle",
    "repeat_task/delete",
    "saving/list",
    "saving/submit",
    "saving/deposit",
    "saving/canceldeposit",
    "saving/delete",
    "saving/reorder",
    "budget/list",
    "budget/submitv2",
    "usercard/reorder",
    "currency/listv2",
    "baoxiao/baoxiao",
    "baoxiao/cancelbaoxiao",
    "baoxiao/upgradev2",
    "import/platforms",
    "import/submitfile",
    "import/packs",
    "import/confirmresult",
    "import/deletepack",
    "autorecord/shortcutsv2",
    "autorecord/status",
    "user/update",
    "account/bindapple",
    "account/unbind",
    "account/cancelaccount",
    "account/cancelthirdaccount",
};

// Expects the path with its leading slash, while the table stores it without one. The comparison
// is exact and case-sensitive, so "/book/typeList" matches and "/book/typelist" does not.
bool isPublic(const QByteArray &path)
{
    for (const char *p : kPublicPaths)
        if (path == QByteArray("/") + p)
            return true;
    return false;
}

QString sha256(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Accepts exactly 32 lowercase hex characters, the shape of an MD5 digest in hex. Both the request
// id and the password digests pass through here, so uppercase hex is turned down in either place.
bool isDigest(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{32}$"));
    return re.match(s).hasMatch();
}

// Handlers follow this with an is_object() test, which covers broken JSON as well as valid JSON of
// the wrong kind, such as an array or a number.
Json parseField(const QString &text)
{
    return parseJsonOrDiscarded(text);
}
} // namespace

// Tells a field that was left out from one sent empty, which field() alone does not make plain.
// category/submitv2 relies on this: the mere presence of "did" turns a create into an edit.
bool ApiPeer::Call::has(const char *name) const
{
    for (const auto &f : request.formFields())
        if (f.first == QLatin1String(name))
            return true;
    return false;
}

ApiPeer::ApiPeer(StandInServer &server, SigningConstants constants, QString packageName)
    : _server(server)
    , _k(std::move(constants))
    , _package(std::move(packageName))
    , _codeSeparator(DeploySettings::value(QStringLiteral("verify_code_separator")))
{
    // The empty-success routes go in first because some of these paths, such as account/unbind,
    // are registered again by installOperations(), and the fuller handler has to be the later one.
    // account/cancelthirdaccount is the one entry here that is also in kPublicPaths, so it alone
    // is registered without the sign-in requirement.
    for (const char *p : kPlainPaths)
        on(p, !isPublic(QByteArray("/") + p), [](Call &) { return apiOk(); });
    installOperations();
    installListOperations();
    installCategoryTagOperations();
    // Lets fault planning arrive over the same server as the API calls. control() returns nullopt
    // for paths it does not own.
    _server.setControlExtension([this](const PeerRequest &r) { return control(r); });
}

ApiPeer::~ApiPeer()
{
    // The extension captured a raw this pointer, so it is replaced by an empty one before the
    // object goes away.
    _server.setControlExtension({});
}

// Every operation is registered through here, which is what puts it behind the checks in handle().
// The path is given as "module/action" and gains its leading slash here, so callers must not add
// one.
void ApiPeer::on(const char *path, bool needsUser, Op op)
{
    _server.route(QByteArray("/") + path,
        [this, needsUser, op](const PeerRequest &r) { return handle(r, needsUser, op); });
}

// Adapts a two-argument handler to the internal Call form. The handler runs inside handle() with
// _mutex held, and QMutex is not recursive by default, so calling list(), putItem(), addUser() or
// another locking method of this peer from it would deadlock.
void ApiPeer::addOperation(const char *path, UserOperation op)
{
    on(path, true, [op = std::move(op)](Call &c) { return op(c.request, c.userId); });
}

// Takes the lock because client/init reads the source while serving a request, which may happen on
// another thread.
void ApiPeer::setProfileSource(ProfileSource source)
{
    QMutexLocker lock(&_mutex);
    _profileSource = std::move(source);
}

void ApiPeer::addPublicOperation(const char *path, UserOperation op)
{
    on(path, false, [op = std::move(op)](Call &c) { return op(c.request, c.userId); });
}

// Returns the refusal to send, or nullopt when the request may go on. The checks run from the
// shape of the request to its headers and then the token, so the later steps can rely on parts[0]
// and parts[1] being there.
std::optional<PeerResponse> ApiPeer::refuseSignature(const PeerRequest &r) const
{
    // The leading slash is dropped before splitting, so "/book/list" yields "book" and "list". A
    // deeper path such as "/a/b/c" yields three parts and is refused.
    const QList<QByteArray> parts = r.path.mid(1).split('/');
    if (r.method != "POST" || parts.size() != 2)
        return apiRefuse(40001, QStringLiteral("非法请求"));
    if (!r.header("Content-Type").startsWith("application/x-www-form-urlencoded"))
        return apiRefuse(40001, QStringLiteral("非法请求"));
    const QString module = QString::fromUtf8(parts[0]);
    const QString action = QString::fromUtf8(parts[1]);
    // "Ctrl" and "Act" must repeat the two halves of the path, so a request whose headers were
    // built for another operation is refused before the token is looked at.
    if (r.header("Ctrl") != parts[0] || r.header("Act") != parts[1] || r.header("Mk") != "vudido"
        || r.header("os") != "7" || QString::fromUtf8(r.header("Pkg")) != _package)
        return apiRefuse(40001, QStringLiteral("签名无效"));
    const QString reqId = QString::fromLatin1(r.header("Reqidv2"));
    // The token is rebuilt from the signing constants, the request id the client sent and the
    // module and action of the path, then compared as a whole. The client therefore has to sign
    // with the same "Reqidv2" value that it puts in the header.
    if (!isDigest(reqId)
        || QString::fromLatin1(r.header("Tok")) != Security::buildRequestToken(_k, reqId, module, action))
        return apiRefuse(40001, QStringLiteral("签名无效"));
    return std::nullopt;
}

// Picks the fault for this request and uses up one of its turns. A rule for the exact path wins
// over "*". With times 2 on "/book/list", the first two calls get the fault and the third finds
// times at 0 and falls through to any "*" rule. A negative count is never decremented, so such a
// rule lasts until it is replaced or cleared. *code is written only on a match, which leaves the
// caller's default standing otherwise.
ApiFault ApiPeer::takeFault(const QByteArray &path, int *code)
{
    for (const QByteArray &key : { path, QByteArray("*") }) {
        auto it = _faults.find(key);
        if (it == _faults.end() || it->second.times == 0)
            continue;
        if (it->second.times > 0)
            --it->second.times;
        *code = it->second.code;
        return it->second.fault;
    }
    return ApiFault::None;
}

// The order of the steps decides which answer a request gets when several would apply: a 404 fault
// comes before the signature check, the signature before the token, the token before ownership,
// and the remaining faults come last.
PeerResponse ApiPeer::handle(const PeerRequest &r, bool needsUser, const Op &op)
{
    // Held until the reply is built, so an operation sees and changes the store without another
    // request or test call coming in between.
    QMutexLocker lock(&_mutex);
    int code = 500;
    // The turn is taken before the request is checked, so a request that is then refused for its
    // signature or token still uses up one planned fault.
    const ApiFault fault = takeFault(r.path, &code);
    if (fault == ApiFault::Http404)
        return PeerResponse::text("not found", 404);
    if (auto refused = refuseSignature(r))
        return *refused;

    Call call { r, {} };
    const QString token = QString::fromUtf8(r.header("utoken"));
    // A token that is sent must be live even on a public operation. Only a request without any
    // token goes on with an empty user id.
    if (!token.isEmpty()) {
        const auto it = _tokens.find(token);
        if (it == _tokens.end())
            return apiRefuse(40005, QStringLiteral("登录已失效，请重新登录"));
        call.userId = it->second;
    }
    if (needsUser && call.userId.isEmpty())
        return apiRefuse(40005, QStringLiteral("请先登录"));
    // A caller may act only for itself.
    for (const char *own : { "uid", "fr" }) {
        // An absent or empty field passes, and so does any value when nobody is signed in.
        // Otherwise, for user 100001, "uid" 100002 is refused with 40003.
        const QString v = call.field(own);
        if (!v.isNull() && !v.isEmpty() && !call.userId.isEmpty() && v != call.userId)
            return apiRefuse(40003, QStringLiteral("无权操作"));
    }
    // From here on the request has passed the checks, so these faults replace the answer to a
    // request that would have been served. They return before the operation runs, which means
    // nothing in the store changes.
    if (fault == ApiFault::DeadToken)
        return apiRefuse(40005, QStringLiteral("登录已失效，请重新登录"));
    if (fault == ApiFault::EmptyMessage)
        return apiError(code, QString());
    if (fault == ApiFault::InnerNotJson)
        return apiError(8888, QStringLiteral("服务器开小差了"));
    if (fault == ApiFault::NoCode)
        return PeerResponse::json(Json { { "em", "" }, { "data", Json::object() } });

    PeerResponse response = op(call);
    // Unlike the faults above, this one lets the operation run first, so its changes are kept and
    // only the "data" key is missing from the reply. An error envelope has no "data" and keeps its
    // content.
    if (fault == ApiFault::NoData) {
        Json envelope = parseJsonOrDiscarded(response.body);
        if (envelope.is_object())
            envelope.erase("data");
        response.body = dumpJson(envelope);
    }
    return response;
}

// ---- accounts ------------------------------------------------------------

QString ApiPeer::hashPassword(const QString &salt, const QString &clientDigest) const
{
    // The client sends an MD5 digest instead of the plain password, and what is stored is SHA-256
    // over "salt:digest". Code that starts from a plain password, such as addUser(), must apply
    // md5Hex first or the later login will not match.
    return sha256(salt + QLatin1Char(':') + clientDigest);
}

// The account is answered as "email". Only the id, name, account and wxId vary by user, and the
// other values are fixed.
Json ApiPeer::userJson(const User &u) const
{
    return Json { { "id", toStd(u.id) }, { "name", toStd(u.name) }, { "avatar", "" }, { "phone", "" },
        { "email", toStd(u.account) }, { "headerimg", "" }, { "time", 1700000000 }, { "platform", 6 },
        { "weixinid", toStd(u.wxId) }, { "appleid", "" } };
}

// Opens a session: it stores a live token, adds a login record and builds the reply. u must be the
// entry inside _users and not a copy, or the login record would be lost. Token suffix and record
// id both come from _nextId: starting at 5000, the token ends in 5000 and the record gets id 5001.
Json ApiPeer::loginData(User &u, const PeerRequest &r)
{
    const QString token
        = QString::fromLatin1(QByteArray::number(QRandomGenerator::global()->generate64(), 16))
        + QString::number(_nextId++);
    _tokens[token] = u.id;
    u.loginRecords.push_back(Json { { "id", _nextId++ }, { "time", 1700000000 },
        { "devid", r.header("devid").toStdString() }, { "iscurrent", 1 },
        { "devname", QByteArray::fromPercentEncoding(r.header("Devname")).toStdString() } });
    return Json { { "user", userJson(u) }, { "token", toStd(token) }, { "books", userList(u.id, "books") },
        { "userconfigs", u.configs } };
}

// A linear scan, as users are keyed by id and not by account. The pointer refers to the entry in
// the map and stays valid while other users are added; it is null when no account matches.
ApiPeer::User *ApiPeer::userByAccount(const QString &account)
{
    for (auto &[id, u] : _users)
        if (u.account == account)
            return &u;
    return nullptr;
}

// Returns the stored list itself, so changes through the reference persist. A missing user or list
// is created on the way, and a fresh null value is turned into an array so that callers can loop
// and push without checks. The caller must already hold _mutex.
Json &ApiPeer::userList(const QString &userId, const std::string &name)
{
    Json &l = _users[userId].lists[name];
    if (!l.is_array())
        l = Json::array();
    return l;
}

void ApiPeer::installOperations()
{
    on("account/getverifycode", false, [this](Call &c) {
        const QString account = c.field("v");
        const QString purpose = c.field("t");
        if (account.isEmpty() || !QStringList { "1", "2", "3" }.contains(purpose))
            return apiError(400, QStringLiteral("参数错误"));
        // 100000 plus a number from 0 to 899999 gives 100000 to 999999, so the code has six digits
        // and no leading zero.
        const QString code = QString::number(100000 + QRandomGenerator::global()->bounded(900000));
        // The key joins account and purpose, and a new request overwrites the previous code for
        // that pair. Purpose 1 is used by account/register, 2 by account/setpwd and 3 by
        // account/bindaccount. The code itself is not in the reply; a test reads it with
        // verificationCode().
        _codes[account + QLatin1Char('|') + purpose] = code;
        // The client checks a typed code against this digest before it sends it.
        return apiOk(Json { { "v", toStd(Security::md5Hex(account + _codeSeparator + code)) } });
    });
    on("account/register", false, [this](Call &c) {
        const Json v = parseField(c.field("v"));
        if (!v.is_object() || !v.contains("account") || !v.contains("pwd") || !v.contains("code"))
            return apiError(400, QStringLiteral("参数错误"));
        const QString account = fromStd(v.value("account", std::string()));
        const QString pwd = fromStd(v.value("pwd", std::string()));
        if (!isDigest(pwd))
            return apiError(400, QStringLiteral("密码格式错误"));
        // Must come before the comparison below. expireCode() has moved the code out of _codes, so
        // the next check would report it as wrong (40011) instead of expired (40012).
        if (isExpired(account + QStringLiteral("|1"), fromStd(v.value("code", std::string()))))
            return apiRefuse(40012, QStringLiteral("验证码已过期"));
        // Looking up an absent key with [] yields an empty string, which would equal an empty code
        // from the client. The isEmpty() test closes that case.
        if (_codes[account + QStringLiteral("|1")] != fromStd(v.value("code", std::string()))
            || fromStd(v.value("code", std::string())).isEmpty())
            return apiRefuse(40011, QStringLiteral("验证码错误"));
        if (userByAccount(account))
            return apiRefuse(40010, QStringLiteral("账号已存在"));
        // A code works once. It is erased only after the other checks pass, so a refusal for an
        // existing account leaves it usable.
        _codes.erase(account + QStringLiteral("|1"));
        User u;
        u.id = QString::number(_nextUser++);
        u.account = account;
        u.name = fromStd(v.value("name", std::string()));
        u.salt = QString::number(QRandomGenerator::global()->generate64(), 36);
        u.passwordHash = hashPassword(u.salt, pwd);
        _users[u.id] = u;
        // Passes the stored entry and not the local u, because loginData() adds the login record
        // to the object it is given.
        return apiOk(loginData(_users[u.id], c.request));
    });
    on("account/login", false, [this](Call &c) {
        User *u = userByAccount(c.field("v"));
        const QString pwd = c.field("pwd");
        // An unknown account, a malformed digest and a wrong password get the same answer. The
        // null test comes first because the hash needs the user's salt.
        if (!u || !isDigest(pwd) || hashPassword(u->salt, pwd) != u->passwordHash)
            return apiRefuse(40002, QStringLiteral("账号或密码错误"));
        return apiOk(loginData(*u, c.request));
    });
    on("account/loginwx", false, [this](Call &c) {
        // Users without a binding have an empty wxId. Without the isEmpty() test, a request
        // lacking "wxcode" would sign in as the first of them.
        for (auto &[id, u] : _users)
            if (!u.wxId.isEmpty() && u.wxId == c.field("wxcode"))
                return apiOk(loginData(u, c.request));
        return apiRefuse(40007, QStringLiteral("微信未绑定账号"));
    });
    on("account/setpwd", false, [this](Call &c) {
        const QString account = c.field("account");
        User *u = userByAccount(account);
        const QString key = account + QStringLiteral("|2");
        if (isExpired(key, c.field("code")))
            return apiRefuse(40012, QStringLiteral("验证码已过期"));
        if (!u || c.field("code").isEmpty() || _codes[key] != c.field("code"))
            return apiRefuse(40011, QStringLiteral("验证码错误"));
        if (!isDigest(c.field("pwd")))
            return apiError(400, QStringLiteral("密码格式错误"));
        // Erased only once the new digest has passed its format check, so a client that sent a
        // malformed one can try again with the same code.
        _codes.erase(key);
        u->passwordHash = hashPassword(u->salt, c.field("pwd"));
        return apiOk();
    });
    on("account/bindaccount", true, [this](Call &c) {
        const QString account = c.field("account");
        const QString key = account + QStringLiteral("|3");
        if (isExpired(key, c.field("code")))
            return apiRefuse(40012, QStringLiteral("验证码已过期"));
        if (c.field("code").isEmpty() || _codes[key] != c.field("code"))
            return apiRefuse(40011, QStringLiteral("验证码错误"));
        if (!isDigest(c.field("pwd")))
            return apiError(400, QStringLiteral("密码格式错误"));
        User &u = _users[c.userId];
        u.account = account;
        u.passwordHash = hashPassword(u.salt, c.field("pwd"));
        return apiOk(Json { { "user", userJson(u) }, { "bound", "account" } });
    });
    on("account/bindwx", true, [this](Call &c) {
        const QString wx = c.field("wxcode");
        // The caller's own entry is left out of the search, so binding the same value again
        // succeeds.
        for (auto &[id, u] : _users)
            if (u.wxId == wx && id != c.userId)
                return apiRefuse(40006, QStringLiteral("该微信已绑定其他账号"));
        _users[c.userId].wxId = wx;
        return apiOk(Json { { "user", userJson(_users[c.userId]) } });
    });
    on("account/unbind", true, [this](Call &c) {
        return apiOk(Json { { "user", userJson(_users[c.userId]) } });
    });
    on("account/bindapple", true, [this](Call &c) {
        if (!parseField(c.field("v")).is_object())
            return apiError(400, QStringLiteral("参数错误"));
        return apiOk(Json { { "user", userJson(_users[c.userId]) } });
    });
    on("account/cancelaccount", true, [this](Call &c) {
        User &u = _users[c.userId];
        if (hashPassword(u.salt, c.field("pwd")) != u.passwordHash)
            return apiRefuse(40002, QStringLiteral("密码错误"));
        // Drops every session of the user, including the one that sent this request. erase() hands
        // back the next iterator, which keeps the loop valid while entries disappear.
        for (auto it = _tokens.begin(); it != _tokens.end();)
            it = it->second == c.userId ? _tokens.erase(it) : std::next(it);
        // The user entry stays in _users, but userByAccount() no longer finds it under the old
        // account, so that account can be registered anew.
        u.account.clear();
        return apiOk();
    });
    on("account/logout", true, [this](Call &c) {
        _tokens.erase(QString::fromUtf8(c.request.header("utoken")));
        return apiOk();
    });
    on("account/loginrecords2", true, [this](Call &c) {
        return apiOk(Json { { "list", _users[c.userId].loginRecords } });
    });
    on("account/removelogin", true, [this](Call &c) {
        Json &records = _users[c.userId].loginRecords;
        for (auto it = records.begin(); it != records.end(); ++it)
            if (QString::number((*it)["id"].get<qint64>()) == c.field("did")) {
                // Erasing invalidates the iterator, so the handler returns at once instead of
                // continuing the loop.
                records.erase(it);
                return apiOk();
            }
        return apiError(404, QStringLiteral("记录不存在"));
    });
    on("user/updateconfig", true, [this](Call &c) {
        const Json v = parseField(c.field("v"));
        if (!v.is_object())
            return apiError(400, QStringLiteral("参数错误"));
        // Merges key by key: a key that is sent overwrites the stored one, and keys that are not
        // sent keep their values.
        for (auto it = v.begin(); it != v.end(); ++it)
            _users[c.userId].configs[it.key()] = it.value();
        return apiOk();
    });
    on("client/init", false, [this](Call &c) {
        Json data { { "configs", Json { { "version", 7 }, { "enable_fps", 0 } } } };
        if (!c.userId.isEmpty()) {
            // The source is called with _mutex held, so it must not call this peer's locking
            // methods. With no source, or when it has nothing for the user, the reply falls back
            // to userJson().
            std::optional<Json> kept = _profileSource ? _profileSource(c.userId) : std::nullopt;
            data["userinfo"] = kept ? *kept : userJson(_users[c.userId]);
            data["userconfigs"] = _users[c.userId].configs;
        }
        return apiOk(data);
    });
}

// ---- lists ---------------------------------------------------------------

void ApiPeer::installListOperations()
{
    // The inner lambda copies name, because the route is served long after this function has
    // returned.
    auto listOf = [this](const char *path, std::string name) {
        on(path, true, [this, name](Call &c) {
            return apiOk(Json { { "list", userList(c.userId, name) } });
        });
    };
    listOf("book/list", "books");
    listOf("usercard/mycards", "cards");

    // As the real server answers: the roots, each with its subcategories
    // nested under "sublist".
    on("category/listv2", true, [this](Call &c) {
        const Json &all = userList(c.userId, "categories");
        // Ids are compared as text. A category without "bookid" counts as -1 and matches
        // "bookid=-1", while a request that leaves "bookid" out matches nothing. "t" narrows the
        // result only when it is sent.
        auto wanted = [&c](const Json &cat) {
            if (QString::number(cat.value("bookid", qint64(-1))) != c.field("bookid"))
                return false;
            return !c.has("t") || QString::number(cat.value("type", 0)) == c.field("t");
        };
        Json out = Json::array();
        for (const Json &cat : all) {
            // A positive "parentid" marks a subcategory, which appears only under its root. A
            // value of -1 or 0, or a missing one, makes the category a root.
            if (!wanted(cat) || cat.value("parentid", qint64(-1)) > 0)
                continue;
            // Works on a copy, so that "sublist" goes into the reply and not into the store.
            Json root = cat;
            Json subs = Json::array();
            for (const Json &sub : all)
                if (wanted(sub) && sub.value("parentid", qint64(-1)) == cat.value("id", qint64(0)))
                    subs.push_back(sub);
            if (!subs.empty())
                root["sublist"] = subs;
            out.push_back(root);
        }
        return apiOk(Json { { "list", out } });
    });
    on("category/submitv2", true, [this](Call &c) {
        Json &cats = userList(c.userId, "categories");
        // With "did" the given id is kept and an entry with that id is replaced below; without it
        // a new id is drawn. A "did" that matches nothing is appended under that id.
        const qint64 id = c.has("did") ? c.field("did").toLongLong() : _nextId++;
        // The parent decides the level: "parentid=5001" gives level 2 and places the entry under
        // 5001 in category/listv2, while no "parentid" gives -1 and level 1. An edit replaces the
        // whole entry, so fields that are not sent take these defaults.
        Json cat { { "id", id }, { "name", toStd(c.field("v")) }, { "type", c.field("t").toInt() },
            { "sort", 0 }, { "icon", toStd(c.field("icon")) }, { "userid", toStd(c.userId) },
            { "parentid", c.has("parentid") ? c.field("parentid").toLongLong() : -1 }, { "editable", 1 },
            { "level", c.has("parentid") ? 2 : 1 },
            { "bookid", c.has("bookid") ? c.field("bookid").toLongLong() : -1 } };
        for (Json &existing : cats)
            if (existing["id"] == id) {
                existing = cat;
                return apiOk(cat);
            }
        cats.push_back(cat);
        return apiOk(cat);
    });
    on("category/deletev2", true, [this](Call &c) {
        Json &cats = userList(c.userId, "categories");
        for (auto it = cats.begin(); it != cats.end(); ++it)
            if (QString::number((*it)["id"].get<qint64>()) == c.field("did")) {
                cats.erase(it);
                return apiOk(Json { { "v", 1 } });
            }
        // A miss is still a success envelope; only "v" tells whether something was deleted, 1 for
        // yes and 0 for no.
        return apiOk(Json { { "v", 0 } });
    });
    on("category/iconlist", false, [](Call &) {
        return apiOk(Json { { "list",
            Json::array({ Json { { "icon", "food" }, { "name", "餐饮" }, { "groupname", "日常" } } }) } });
    });

    on("tag/list", true, [this](Call &c) {
        // A copy on purpose: the "tags" arrays are put together for this reply, while the store
        // keeps groups and tags in separate lists joined by "groupid".
        Json groups = userList(c.userId, "tag_groups");
        for (Json &g : groups) {
            g["tags"] = Json::array();
            for (const Json &t : userList(c.userId, "tags"))
                if (t.contains("groupid") && t["groupid"] == g["id"])
                    g["tags"].push_back(t);
        }
        return apiOk(Json { { "list", groups } });
    });
    on("tag/submitgroup", true, [this](Call &c) {
        // Group and tag ids are strings such as "g5000" or "t5001", unlike the numeric ids of
        // categories, books and assets. The comparisons in tag/list and tag/deletetag depend on
        // that type.
        const QString id = c.has("did") ? c.field("did") : QStringLiteral("g%1").arg(_nextId++);
        Json g { { "id", toStd(id) }, { "name", toStd(c.field("v")) }, { "bookid", -1 },
            { "userid", toStd(c.userId) }, { "sort", 0 }, { "createtime", 1700000000 } };
        userList(c.userId, "tag_groups").push_back(g);
        return apiOk(g);
    });
    on("tag/submittag", true, [this](Call &c) {
        const Json v = parseField(c.field("v"));
        if (!v.is_object() || !v.contains("name") || !v.contains("groupid") || !v.contains("color"))
            return apiError(400, QStringLiteral("参数错误"));
        const QString id = c.has("did") ? c.field("did") : QStringLiteral("t%1").arg(_nextId++);
        Json t { { "id", toStd(id) }, { "groupid", v["groupid"] }, { "name", v["name"] }, { "sort", 0 },
            { "bookid", -1 }, { "userid", toStd(c.userId) }, { "color", v["color"] },
            { "createtime", 1700000000 }, { "updatetime", 1700000000 }, { "status", 1 } };
        userList(c.userId, "tags").push_back(t);
        return apiOk(t);
    });
    on("tag/deletetag", true, [this](Call &c) {
        Json &tags = userList(c.userId, "tags");
        for (auto it = tags.begin(); it != tags.end(); ++it)
            if (fromStd((*it)["id"].get<std::string>()) == c.field("did")) {
                tags.erase(it);
                return apiOk();
            }
        return apiError(404, QStringLiteral("标签不存在"));
    });
    // Two tags per page; "hasmore" 1 while more follow.
    on("tag/syncall", true, [this](Call &c) {
        const Json &tags = userList(c.userId, "tags");
        const int page = c.field("page").toInt();
        Json update = Json::array();
        // Pages count from 0, and a missing "page" reads as 0. With five tags, page 0 gives items
        // 0 and 1, page 1 gives 2 and 3, and page 2 gives item 4 with "hasmore" 0, since 5 is not
        // above 6.
        for (int i = page * 2; i < int(tags.size()) && i < page * 2 + 2; ++i)
            update.push_back(tags[size_t(i)]);
        const bool more = int(tags.size()) > page * 2 + 2;
        return apiOk(Json { { "update", update }, { "delete", Json::array() }, { "hasmore", more ? 1 : 0 } });
    });

    on("book/submit", true, [this](Call &c) {
        Json v = parseField(c.field("v"));
        if (!v.is_object() || !v.contains("name"))
            return apiError(400, QStringLiteral("参数错误"));
        Json &books = userList(c.userId, "books");
        // The default argument is evaluated even when "bookid" is present, so an edit also
        // advances _nextId. Gaps in the ids are harmless, as they only need to differ.
        const qint64 id = v.value("bookid", _nextId++);
        Json b { { "bookid", id }, { "userid", toStd(c.userId) }, { "name", v["name"] },
            { "cover", v.value("cover", Json()) }, { "createtime", 1700000000 }, { "sort", 0 },
            { "type", v.value("type", 0) }, { "visible", 1 }, { "membercount", 1 }, { "typename", "日常" },
            { "memberid", nullptr }, { "config", nullptr } };
        for (Json &existing : books)
            if (existing["bookid"] == id) {
                existing = b;
                return apiOk(Json { { "v", b } });
            }
        books.push_back(b);
        return apiOk(Json { { "v", b } });
    });
    on("book/delete", true, [this](Call &c) {
        Json &books = userList(c.userId, "books");
        for (auto it = books.begin(); it != books.end(); ++it)
            if (QString::number((*it)["bookid"].get<qint64>()) == c.field("bookid")) {
                books.erase(it);
                return apiOk();
            }
        return apiError(404, QStringLiteral("账本不存在"));
    });
    on("book/invitecode", true, [](Call &c) {
        return apiOk(Json { { "v", toStd("INV" + c.field("bookid")) } });
    });
    on("book/addbycode", true, [this](Call &c) {
        // The code is "INV" followed by the book id, as book/invitecode builds it, so book 5003 is
        // joined with "INV5003". No record of issued codes is kept; the books of all users are
        // searched instead.
        const QString code = c.field("v");
        for (auto &[id, u] : _users)
            for (const Json &b : userList(id, "books"))
                if (code == QStringLiteral("INV%1").arg(b["bookid"].get<qint64>())) {
                    userList(c.userId, "books").push_back(b);
                    return apiOk(Json { { "v", b } });
                }
        return apiRefuse(40020, QStringLiteral("邀请码无效"));
    });
    on("book/typeList", false, [](Call &) {
        return apiOk(Json { { "list",
            Json::array({ Json {
                { "type", 0 }, { "name", "日常" }, { "desc", "" }, { "icon", "" }, { "range", "" } } }) } });
    });
    on("settings/headimages", false, [](Call &) {
        return apiOk(Json { { "list", Json::array({ "cover/a.png", "cover/b.png" }) } });
    });

    on("asset/list", true, [this](Call &c) {
        // -1 asks for assets of any status. A missing field reads as 0 and returns only those
        // whose status is 0 or not set.
        const int status = c.field("status").toInt();
        Json out = Json::array();
        for (const Json &a : userList(c.userId, "assets"))
            if (status == -1 || a.value("status", 0) == status)
                out.push_back(a);
        return apiOk(Json { { "list", out }, { "groups", userList(c.userId, "groups") } });
    });
    on("asset/submit", true, [this](Call &c) {
        Json v = parseField(c.field("v"));
        if (!v.is_object())
            return apiError(400, QStringLiteral("参数错误"));
        // A missing id or -1 means a new asset. The reply carries the completed object, which is
        // how the client learns the id it was given.
        if (v.value("id", qint64(-1)) == -1)
            v["id"] = _nextId++;
        Json &assets = userList(c.userId, "assets");
        bool replaced = false;
        for (Json &existing : assets)
            if (existing["id"] == v["id"]) {
                existing = v;
                replaced = true;
            }
        if (!replaced)
            assets.push_back(v);
        return apiOk(Json { { "asset", v } });
    });
    on("asset/info", true, [this](Call &c) {
        for (const Json &a : userList(c.userId, "assets"))
            if (QString::number(a["id"].get<qint64>()) == c.field("did"))
                return apiOk(a);
        // An unknown id is answered as a success whose "data" is null, not as an error.
        return apiOk(Json());
    });
    on("asset/delete", true, [this](Call &c) {
        Json &assets = userList(c.userId, "assets");
        for (auto it = assets.begin(); it != assets.end(); ++it)
            if (QString::number((*it)["id"].get<qint64>()) == c.field("did")) {
                assets.erase(it);
                return apiOk();
            }
        return apiError(404, QStringLiteral("账户不存在"));
    });
    on("asset/typelist", false, [](Call &) {
        return apiOk(
            Json { { "list", Json::array({ Json { { "name", "现金" }, { "type", "{\"type\":1}" } } }) } });
    });
    on("asset/banklist", false, [](Call &) {
        return apiOk(
            Json { { "list", Json::array({ Json { { "icon", "" }, { "name", "银行" }, { "c", "" } } }) } });
    });

    on("usercard/submit", true, [this](Call &c) {
        Json v = parseField(c.field("v"));
        if (!v.is_object())
            return apiError(400, QStringLiteral("参数错误"));
        // Zero and every negative id count as new here, whereas asset/submit treats only -1 that
        // way.
        if (v.value("id", qint64(-1)) <= 0)
            v["id"] = _nextId++;
        userList(c.userId, "cards").push_back(v);
        return apiOk(v);
    });
    on("usercard/delete", true, [this](Call &c) {
        Json &cards = userList(c.userId, "cards");
        for (auto it = cards.begin(); it != cards.end(); ++it)
            if (QString::number((*it)["id"].get<qint64>()) == c.field("did")) {
                // Copied before the erase, because the reply returns the removed card and the
                // iterator no longer refers to it afterwards.
                Json removed = *it;
                cards.erase(it);
                return apiOk(removed);
            }
        return apiOk(Json());
    });
}

// ---- control -------------------------------------------------------------

std::optional<PeerResponse> ApiPeer::control(const PeerRequest &r)
{
    // The names accepted in the "fault" field of a control request. A name outside this table is
    // answered with 400, so a misspelled fault does not pass as "none".
    static const std::map<std::string, ApiFault> names = { { "http404", ApiFault::Http404 },
        { "empty_message", ApiFault::EmptyMessage }, { "inner_not_json", ApiFault::InnerNotJson },
        { "no_data", ApiFault::NoData }, { "no_code", ApiFault::NoCode },
        { "dead_token", ApiFault::DeadToken }, { "none", ApiFault::None } };
    if (r.path == "/__control/api_fault") {
        const Json body = parseJsonOrDiscarded(r.body);
        if (!body.is_object())
            return PeerResponse::json({ { "ok", false } }, 400);
        const auto it = names.find(body.value("fault", std::string("none")));
        if (it == names.end())
            return PeerResponse::json({ { "ok", false }, { "error", "unknown fault" } }, 400);
        // Fields left out take defaults: any path, one turn, "ec" 500. control() takes no lock of
        // its own, since failNext() and clearFaults() each lock _mutex and a second lock on the
        // same thread would hang.
        failNext(QByteArray::fromStdString(body.value("path", std::string("*"))), it->second,
            body.value("times", 1), body.value("code", 500));
        return PeerResponse::json({ { "ok", true } });
    }
    if (r.path == "/__control/api_reset") {
        // Only the planned faults are dropped; users, tokens, codes and lists stay as they are.
        clearFaults();
        return PeerResponse::json({ { "ok", true } });
    }
    return std::nullopt;
}

// ---- test-side access ----------------------------------------------------

QString ApiPeer::addUser(const QString &account, const QString &password, const QString &name)
{
    QMutexLocker lock(&_mutex);
    User u;
    u.id = QString::number(_nextUser++);
    u.account = account;
    u.name = name.isEmpty() ? account : name;
    u.salt = QString::number(QRandomGenerator::global()->generate64(), 36);
    // Applies the client's own MD5 step first, so that a later account/login sending
    // md5Hex(password) produces the same stored hash.
    u.passwordHash = hashPassword(u.salt, Security::md5Hex(password));
    _users[u.id] = u;
    return u.id;
}

void ApiPeer::renameUser(const QString &userId, const QString &name)
{
    QMutexLocker lock(&_mutex);
    _users[userId].name = name;
}

// Makes a token live without a sign-in, so no login record is added, unlike loginData(). The id is
// not checked against _users and should come from addUser() or a registration.
QString ApiPeer::issueToken(const QString &userId)
{
    QMutexLocker lock(&_mutex);
    const QString token = QStringLiteral("tok%1x%2x%3")
                              .arg(userId)
                              .arg(_nextId++)
                              .arg(QRandomGenerator::global()->generate64(), 0, 36);
    _tokens[token] = userId;
    return token;
}

// Later requests with this token are refused with 40005. An unknown token is ignored.
void ApiPeer::killToken(const QString &token)
{
    QMutexLocker lock(&_mutex);
    _tokens.erase(token);
}

// Moves the code from _codes to _expiredCodes, so that handlers can tell an expired code from a
// wrong one. Nothing happens if no code is outstanding for that account and purpose.
void ApiPeer::expireCode(const QString &account, int purpose)
{
    QMutexLocker lock(&_mutex);
    const QString key = account + QLatin1Char('|') + QString::number(purpose);
    const auto it = _codes.find(key);
    if (it == _codes.end())
        return;
    _expiredCodes[key] = it->second;
    _codes.erase(it);
}

// True only for the very code that ran out. Any other value, or an empty one, falls through to the
// handler's own comparison and is reported as wrong there.
bool ApiPeer::isExpired(const QString &key, const QString &code) const
{
    const auto it = _expiredCodes.find(key);
    return it != _expiredCodes.end() && !code.isEmpty() && it->second == code;
}

// Returns a null string when no code is outstanding: none was requested, it was already used, or
// it was expired.
QString ApiPeer::verificationCode(const QString &account, int purpose) const
{
    QMutexLocker lock(&_mutex);
    const auto it = _codes.find(account + QLatin1Char('|') + QString::number(purpose));
    return it == _codes.end() ? QString() : it->second;
}

// Hands out a copy, so the caller can inspect it after the lock is released. It uses find()
// instead of userList(), so asking for an unknown user or list creates nothing.
Json ApiPeer::list(const QString &userId, const std::string &name) const
{
    QMutexLocker lock(&_mutex);
    const auto u = _users.find(userId);
    if (u == _users.end())
        return Json::array();
    const auto l = u->second.lists.find(name);
    return l == u->second.lists.end() ? Json::array() : l->second;
}

// The item is stored unchanged, so it needs the id the handlers read: a number in "id" for
// categories, assets and cards, a string in "id" for tags, and a number in "bookid" for books.
void ApiPeer::putItem(const QString &userId, const std::string &name, Json item)
{
    QMutexLocker lock(&_mutex);
    userList(userId, name).push_back(std::move(item));
}

Json ApiPeer::userConfigs(const QString &userId) const
{
    QMutexLocker lock(&_mutex);
    const auto u = _users.find(userId);
    return u == _users.end() ? Json::object() : u->second.configs;
}

// Brings the path to the form handle() looks up: "book/list" becomes "/book/list", and "*" stays
// as it is. A second call for the same path replaces the earlier rule and its remaining count
// instead of adding to it.
void ApiPeer::failNext(const QByteArray &path, ApiFault fault, int times, int code)
{
    QMutexLocker lock(&_mutex);
    _faults[path == "*" ? path : (path.startsWith('/') ? path : "/" + path)]
        = FaultRule { fault, times, code };
}

void ApiPeer::clearFaults()
{
    QMutexLocker lock(&_mutex);
    _faults.clear();
}
