#include "app/server.h"
#include "common/time/clock.h"
#include "http/operation.h"
#include "modules/account_hooks.h"
#include "modules/feedback_owner.h"
#include "modules/own_storage.h"
#include "modules/stored_files.h"
#include "store/migrations.h"
#include "util/secrets.h"
#include "util/server_log.h"

#include <QDateTime>
#include <QHash>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QUrl>

#include <httplib.h>

#include <algorithm>
#include <variant>

// The feedback forum the app's feedback pages read and write: items,
// comments in floors (a main comment and its replies), image attachments
// kept with the uploads, the project settings and the questions of the help
// centre. The app speaks to it as to a service of its own: JSON under
// /feedback, each request carrying the app's key and a signature of it, the
// answers in {"code", "message", "data"}. Who is asking comes from the
// session token the app sends with it, never from the user id alone.

namespace {

const char *const kPrefix = "/feedback";
const char *const kFilesPath = "/feedback/files/";
const char *const kBucket = "feedback";
constexpr size_t kMaxJsonBody = 256 * 1024;
constexpr int kMaxPageSize = 50;
constexpr int kMaxPage = 10000;
constexpr int kMaxKeyword = 100;
constexpr int kMaxFileName = 200;
constexpr int kMaxInfoBytes = 4096;
constexpr int kMaxNesting = 16; // the bodies are flat records
constexpr int kMaxRepliesShown = 500;
constexpr qint64 kHourMs = 3600 * 1000;
constexpr int kItemsPerHour = 10;
constexpr int kCommentsPerHour = 60;
constexpr int kUploadsPerHour = 60;

static const MigrationSteps feedbackSteps {
    { 800, "feedback forum",
        [](Sql &s) {
            s.exec(QStringLiteral(
                "CREATE TABLE feedback_items (id BIGINT PRIMARY KEY, author_id TEXT NOT NULL, "
                "content TEXT NOT NULL, type TEXT NOT NULL, status TEXT NOT NULL, read_count BIGINT NOT "
                "NULL, "
                "client_info TEXT, custom_info TEXT, attachments TEXT, created_at BIGINT NOT NULL, "
                "updated_at BIGINT NOT NULL, deleted BIGINT NOT NULL)"));
            s.exec(QStringLiteral(
                "CREATE INDEX feedback_items_author ON feedback_items (author_id, created_at)"));
            s.exec(
                QStringLiteral("CREATE INDEX feedback_items_time ON feedback_items (deleted, created_at)"));
            s.exec(QStringLiteral(
                "CREATE TABLE feedback_comments (id BIGINT PRIMARY KEY, feedback_id BIGINT NOT NULL, "
                "author_id TEXT NOT NULL, parent_id BIGINT, root_id BIGINT, content TEXT NOT NULL, "
                "client_info TEXT, attachments TEXT, created_at BIGINT NOT NULL, deleted BIGINT NOT NULL)"));
            s.exec(QStringLiteral("CREATE INDEX feedback_comments_floor ON feedback_comments (feedback_id, "
                                  "root_id, created_at)"));
            s.exec(QStringLiteral(
                "CREATE INDEX feedback_comments_author ON feedback_comments (author_id, created_at)"));
        } },
};

// ---- answers ---------------------------------------------------------------

struct Refusal {
    int status;
    QString message;
};

void sendJson(httplib::Response &res, int status, const Json &body)
{
    res.status = status;
    const QByteArray bytes = dumpJson(body);
    res.set_content(bytes.constData(), size_t(bytes.size()), "application/json; charset=utf-8");
}

void sendData(httplib::Response &res, const Json &data)
{
    sendJson(res, 200, Json { { "code", 200 }, { "message", "ok" }, { "data", data } });
}

void sendRefusal(httplib::Response &res, const Refusal &r)
{
    sendJson(
        res, r.status, Json { { "code", r.status }, { "message", toStd(r.message) }, { "data", nullptr } });
}

Refusal badRequest(const QString &why)
{
    return Refusal { 400, why };
}

// ---- who is asking ---------------------------------------------------------

struct Caller {
    QString userId; // empty for a guest
    bool admin = false;
    bool signedIn() const { return !userId.isEmpty(); }
};

QString signedText(const Json &params)
{
    std::vector<std::string> keys;
    for (auto it = params.begin(); it != params.end(); ++it)
        keys.push_back(it.key());
    std::sort(keys.begin(), keys.end());
    Json sorted = Json::object();
    for (const auto &k : keys)
        sorted[k] = params[k];
    return dumpJsonText(sorted);
}

// The parameters the app signs: the query of a GET or DELETE, the JSON body
// of a POST, nothing for a file upload.
Json signedParams(const httplib::Request &req, const Json &body)
{
    Json params = Json::object();
    if (req.method == "GET" || req.method == "DELETE") {
        for (const auto &[k, v] : req.params)
            params[k] = v;
    } else if (!req.is_multipart_form_data() && body.is_object()) {
        params = body;
    }
    return params;
}

std::optional<Refusal> checkSignature(ServerContext &ctx, const httplib::Request &req, const Json &body)
{
    const ServerConfig &cfg = ctx.config;
    if (!Secrets::sameText(QString::fromStdString(req.get_header_value("X-API-Key")), cfg.feedbackApiKey))
        return Refusal { 401, QStringLiteral("无效的应用密钥") };
    const QString timestamp = QString::fromStdString(req.get_header_value("X-Timestamp"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,16}$"));
    if (!digits.match(timestamp).hasMatch())
        return Refusal { 403, QStringLiteral("签名错误") };
    const QString path = QString::fromStdString(req.path).mid(int(qstrlen(kPrefix)));
    const QString text = QString::fromStdString(req.method) + QLatin1Char('\n') + path + QLatin1Char('\n')
        + timestamp + QLatin1Char('\n') + signedText(signedParams(req, body));
    const QString expected = QString::fromLatin1(QMessageAuthenticationCode::hash(
        text.toUtf8(), cfg.feedbackApiSecret.toUtf8(), QCryptographicHash::Sha256)
                                                     .toBase64());
    if (!Secrets::sameText(QString::fromStdString(req.get_header_value("X-Signature")), expected))
        return Refusal { 403, QStringLiteral("签名错误") };
    return std::nullopt;
}

// The caller named by "X-User-Id" when "X-User-Token" is a live session of
// that user; a guest when no user is named.
std::variant<Caller, Refusal> identify(ServerContext &ctx, const httplib::Request &req, const Json &body)
{
    if (const auto refused = checkSignature(ctx, req, body))
        return *refused;
    Caller c;
    const QString userId = QString::fromStdString(req.get_header_value("X-User-Id"));
    if (userId.isEmpty())
        return c;
    const QString token = QString::fromStdString(req.get_header_value("X-User-Token"));
    std::optional<Row> row;
    if (!token.isEmpty()) {
        Sql sql = ctx.store.plain();
        row = sql.one(QStringLiteral("SELECT user_id FROM tokens WHERE token_digest = ? AND expires_at > ?"),
            { Secrets::digest(token), nowSeconds() });
    }
    if (!row || row->value(QStringLiteral("user_id")).toString() != userId)
        return Refusal { 401, QStringLiteral("登录已失效，请重新登录") };
    c.userId = userId;
    c.admin = FeedbackOwner::settings(ctx.config).admins.contains(userId);
    return c;
}

// ---- records ---------------------------------------------------------------

QString isoTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

Json storedJson(const QVariant &v)
{
    if (v.isNull())
        return Json();
    const Json j = parseJsonOrDiscarded(v.toString());
    return j.is_discarded() ? Json() : j;
}

QVariant jsonColumn(const Json &j)
{
    return j.is_null() ? QVariant() : QVariant(dumpJsonText(j));
}

// Authors by id, read once per request.
class Authors {
public:
    Authors(ServerContext &ctx, Sql &sql, QString origin)
        : _ctx(ctx)
        , _sql(sql)
        , _origin(std::move(origin))
    {
    }
    Json of(const QString &id)
    {
        const auto it = _known.constFind(id);
        if (it != _known.constEnd())
            return *it;
        const auto r = _sql.one(QStringLiteral("SELECT name, avatar FROM users WHERE id = ?"), { id });
        auto text = [&r](const char *col) -> Json {
            const QString v = r ? r->value(QLatin1String(col)).toString() : QString();
            return v.isEmpty() ? Json() : Json(toStd(v));
        };
        const QString avatar = r ? r->value(QStringLiteral("avatar")).toString() : QString();
        Json a { { "id", toStd(id) }, { "username", text("name") },
            { "avatar",
                avatar.isEmpty() ? Json() : Json(toStd(OwnStorage::avatar(_ctx, _sql, avatar, _origin))) } };
        _known.insert(id, a);
        return a;
    }

private:
    ServerContext &_ctx;
    Sql &_sql;
    QString _origin;
    QHash<QString, Json> _known;
};

struct View {
    ServerContext &ctx;
    const Caller &caller;
    const FeedbackSettings &settings;
    Authors authors;
    QString origin; // the address the asker reached us at
};

Json attachmentsOut(const View &v, const QVariant &stored)
{
    const Json list = storedJson(stored);
    if (!list.is_array() || list.empty())
        return Json();
    Json out = Json::array();
    for (const Json &a : list) {
        const std::string key = a.value("key", std::string());
        out.push_back(Json { { "fileName", a.value("fileName", std::string()) },
            { "fileUrl", key.empty() ? Json() : Json(toStd(v.origin + QLatin1String(kFilesPath)) + key) },
            { "fileType", a.value("fileType", std::string("IMG")) },
            { "referencedId", a.value("referencedId", Json()) }, { "referencedFeedback", nullptr } });
    }
    return out;
}

Json markOf(const View &v, const QString &authorId, const char *key)
{
    if (!v.settings.admins.contains(authorId))
        return Json();
    return Json { { key, 1 } };
}

// The device facts an author sent stay between the author and the admins.
bool seesPrivate(const View &v, const QString &authorId)
{
    return v.caller.admin || (v.caller.signedIn() && v.caller.userId == authorId);
}

const char *const kItemColumns = "SELECT i.id, i.author_id, i.content, i.type, i.status, i.read_count, "
                                 "i.client_info, i.custom_info, i.attachments, i.created_at, i.updated_at, "
                                 "(SELECT COUNT(*) FROM feedback_comments c WHERE c.feedback_id = i.id AND "
                                 "c.deleted = 0) AS comment_count FROM feedback_items i ";

Json itemJson(View &v, const Row &r)
{
    const QString id = r.value(QStringLiteral("id")).toString();
    const QString author = r.value(QStringLiteral("author_id")).toString();
    const bool mine = seesPrivate(v, author);
    QString status = r.value(QStringLiteral("status")).toString();
    if (v.settings.hiddenItems.contains(id))
        status = QStringLiteral("HIDDEN");
    return Json { { "id", toStd(id) }, { "content", toStd(r.value(QStringLiteral("content")).toString()) },
        { "status", toStd(status) }, { "type", toStd(r.value(QStringLiteral("type")).toString()) },
        { "author", v.authors.of(author) }, { "pinned", v.settings.pinned.contains(id) },
        { "readCount", r.value(QStringLiteral("read_count")).toLongLong() },
        { "commentCount", r.value(QStringLiteral("comment_count")).toLongLong() }, { "likeCount", 0 },
        { "liked", false }, { "allowComment", v.settings.commentEnabled },
        { "createdAt", toStd(isoTime(r.value(QStringLiteral("created_at")).toLongLong())) },
        { "updatedAt", toStd(isoTime(r.value(QStringLiteral("updated_at")).toLongLong())) },
        { "clientInfo", mine ? storedJson(r.value(QStringLiteral("client_info"))) : Json() },
        { "customInfo", mine ? storedJson(r.value(QStringLiteral("custom_info"))) : Json() },
        { "mark", markOf(v, author, "isAdmin") },
        { "attachments", attachmentsOut(v, r.value(QStringLiteral("attachments"))) } };
}

const char *const kCommentColumns
    = "SELECT c.id, c.feedback_id, c.author_id, c.parent_id, c.root_id, c.content, c.client_info, "
      "c.attachments, c.created_at, p.author_id AS parent_author FROM feedback_comments c "
      "LEFT JOIN feedback_comments p ON p.id = c.parent_id ";

Json commentJson(View &v, const Row &r)
{
    const QString author = r.value(QStringLiteral("author_id")).toString();
    const QVariant parent = r.value(QStringLiteral("parent_id"));
    const QString parentAuthor = r.value(QStringLiteral("parent_author")).toString();
    Json parentName;
    if (!parentAuthor.isEmpty())
        parentName = v.authors.of(parentAuthor)["username"];
    return Json { { "id", toStd(r.value(QStringLiteral("id")).toString()) },
        { "content", toStd(r.value(QStringLiteral("content")).toString()) },
        { "author", v.authors.of(author) },
        { "parentId", parent.isNull() ? Json() : Json(toStd(parent.toString())) },
        { "parentUserName", parentName },
        { "parentUserId", parentAuthor.isEmpty() ? Json() : Json(toStd(parentAuthor)) }, { "pinned", false },
        { "replyCount", 0 }, { "totalReplyCount", 0 },
        { "createdAt", toStd(isoTime(r.value(QStringLiteral("created_at")).toLongLong())) },
        { "clientInfo",
            seesPrivate(v, author) ? storedJson(r.value(QStringLiteral("client_info"))) : Json() },
        { "mark", markOf(v, author, "isAdminReply") },
        { "attachments", attachmentsOut(v, r.value(QStringLiteral("attachments"))) }, { "status", "NORMAL" },
        { "feedbackId", toStd(r.value(QStringLiteral("feedback_id")).toString()) } };
}

// ---- checks of what is sent -----------------------------------------------

std::optional<Json> parseBody(const httplib::Request &req, Refusal *refusal)
{
    if (req.body.size() > kMaxJsonBody) {
        *refusal = Refusal { 413, QStringLiteral("内容过大") };
        return std::nullopt;
    }
    const char *begin = req.body.data();
    if (jsonNestsDeeperThan(begin, begin + req.body.size(), kMaxNesting)) {
        *refusal = badRequest(QStringLiteral("内容格式错误"));
        return std::nullopt;
    }
    const Json j = parseJsonOrDiscarded(QByteArray::fromStdString(req.body));
    if (!j.is_object()) {
        *refusal = badRequest(QStringLiteral("内容格式错误"));
        return std::nullopt;
    }
    return j;
}

// The app's description of itself, rebuilt from the fields it reads, so a
// malformed one cannot break the lists of everybody else.
std::optional<Json> clientInfoOf(const Json &body)
{
    const Json v = body.value("clientInfo", Json());
    if (v.is_null())
        return Json();
    if (!v.is_object() || dumpJson(v).size() > kMaxInfoBytes
        || !v.value("appVersionCode", Json()).is_number_integer())
        return std::nullopt;
    Json out { { "appVersionCode", v["appVersionCode"] } };
    for (const char *k : { "appVersionName", "appPackage", "appType" }) {
        const Json t = v.value(k, Json());
        if (!t.is_string())
            return std::nullopt;
        out[k] = t;
    }
    for (const char *k :
        { "appMarket", "deviceModel", "deviceBrand", "deviceSysVersion", "deviceSysVersionInt" }) {
        const Json t = v.value(k, Json());
        if (!t.is_null() && !t.is_string())
            return std::nullopt;
        out[k] = t;
    }
    return out;
}

bool validText(const QString &t, qint64 max)
{
    if (t.size() > max)
        return false;
    for (const QChar c : t)
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\t' && c != u'\r')
            return false;
    return true;
}

// The attachments as stored: a file is named by its stored key, which must
// be an upload of the forum; a reference names an item or a comment by id.
std::optional<Json> attachmentsOf(Sql &db, const Json &body, qint64 max, Refusal *refusal)
{
    const Json v = body.value("attachments", Json());
    if (v.is_null())
        return Json();
    if (!v.is_array() || qint64(v.size()) > max) {
        *refusal = badRequest(QStringLiteral("附件最多 %1 个").arg(max));
        return std::nullopt;
    }
    static const QRegularExpression idForm(QStringLiteral("^[0-9]{1,19}$"));
    Json out = Json::array();
    for (const Json &a : v) {
        *refusal = badRequest(QStringLiteral("附件无效"));
        if (!a.is_object() || !a.value("fileName", Json()).is_string()
            || !a.value("fileType", Json()).is_string())
            return std::nullopt;
        const QString name = fromStd(a["fileName"].get<std::string>());
        const std::string type = a["fileType"].get<std::string>();
        if (!validText(name, kMaxFileName) || name.contains(QLatin1Char('\n')))
            return std::nullopt;
        Json stored { { "fileName", toStd(name) }, { "fileType", type } };
        if (type == "FREF" || type == "CREF") {
            const Json ref = a.value("referencedId", Json());
            if (!ref.is_string() || !idForm.match(fromStd(ref.get<std::string>())).hasMatch())
                return std::nullopt;
            stored["referencedId"] = ref;
        } else if (type == "IMG" || type == "VID" || type == "DOC" || type == "TXT") {
            const Json url = a.value("fileUrl", Json());
            if (!url.is_string())
                return std::nullopt;
            const QUrl u(fromStd(url.get<std::string>()), QUrl::StrictMode);
            const QString path = u.path();
            if (!u.isValid() || (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https"))
                || !path.startsWith(QLatin1String(kFilesPath)))
                return std::nullopt;
            const QString key = path.mid(int(qstrlen(kFilesPath)));
            if (!db.one(QStringLiteral("SELECT 1 FROM stored_files WHERE file_key = ? AND bucket = ?"),
                    { key, QString::fromLatin1(kBucket) }))
                return std::nullopt;
            stored["key"] = toStd(key);
        } else {
            return std::nullopt;
        }
        out.push_back(stored);
    }
    return out.empty() ? Json() : out;
}

bool tooMany(Sql &db, const char *table, const QString &userId, int limit)
{
    const auto r
        = db.one(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE author_id = ? AND created_at > ?")
                     .arg(QLatin1String(table)),
            { userId, nowMs() - kHourMs });
    return r && r->value(QStringLiteral("n")).toLongLong() >= limit;
}

const Refusal kTooMany { 429, QStringLiteral("操作过于频繁，请稍后再试") };
const Refusal kSignInFirst { 401, QStringLiteral("请先登录") };
const Refusal kNoItem { 404, QStringLiteral("反馈不存在") };
const Refusal kNotYours { 403, QStringLiteral("无权操作") };

// An item the caller may see: live, and when the owner hid it, only to its
// author and the admins.
std::optional<Row> visibleItem(View &v, Sql &db, const QString &id)
{
    static const QRegularExpression idForm(QStringLiteral("^[0-9]{1,19}$"));
    if (!idForm.match(id).hasMatch())
        return std::nullopt;
    auto r = db.one(QString::fromLatin1(kItemColumns) + QStringLiteral("WHERE i.id = ? AND i.deleted = 0"),
        { id.toLongLong() });
    if (!r)
        return std::nullopt;
    if (v.settings.hiddenItems.contains(id)
        && !seesPrivate(v, r->value(QStringLiteral("author_id")).toString()))
        return std::nullopt;
    return r;
}

int intParam(const httplib::Request &req, const char *name, int fallback, int lo, int hi)
{
    if (!req.has_param(name))
        return fallback;
    bool ok = false;
    const int n = QString::fromStdString(req.get_param_value(name)).toInt(&ok);
    return ok ? std::clamp(n, lo, hi) : fallback;
}

// "?, ?, ?" for n values (the values are bound).
QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QVariantList idValues(const QStringList &ids)
{
    QVariantList out;
    for (const QString &id : ids)
        out << id.toLongLong();
    return out;
}

// ---- operations ------------------------------------------------------------

using Body = std::function<void(View &, Sql &, const httplib::Request &, httplib::Response &, const Json &)>;

// Checks the caller, then runs the body in one transaction; a refusal
// thrown from it rolls back what it wrote.
void run(ServerContext &ctx, const httplib::Request &req, httplib::Response &res, Store::Kind kind, bool json,
    const Body &body)
{
    try {
        Refusal refusal { 400, QString() };
        Json parsed = Json::object();
        if (json) {
            const auto p = parseBody(req, &refusal);
            if (!p)
                return sendRefusal(res, refusal);
            parsed = *p;
        }
        const auto who = identify(ctx, req, parsed);
        if (const auto *r = std::get_if<Refusal>(&who))
            return sendRefusal(res, *r);
        const Caller caller = std::get<Caller>(who);
        const FeedbackSettings settings = FeedbackOwner::settings(ctx.config);
        ctx.store.transaction(kind, [&](Sql &db) {
            const QString origin = originOf(ctx, QByteArray::fromStdString(req.get_header_value("Host")));
            View v { ctx, caller, settings, Authors(ctx, db, origin), origin };
            body(v, db, req, res, parsed);
        });
    } catch (const Refusal &r) {
        sendRefusal(res, r);
    } catch (const std::exception &e) {
        ServerLog::warn(QStringLiteral("%1: failed: %2")
                            .arg(QString::fromStdString(req.path), QString::fromUtf8(e.what())));
        sendRefusal(res, Refusal { 500, QStringLiteral("服务器繁忙，请稍后再试") });
    }
}

void listItems(View &v, Sql &db, const httplib::Request &req, httplib::Response &res, bool mine)
{
    const int page = intParam(req, "page", 0, 0, kMaxPage);
    const int size = intParam(req, "size", 20, 1, kMaxPageSize);
    if (mine && !v.caller.signedIn())
        return sendData(res, Json::array());
    QString where = QStringLiteral("WHERE i.deleted = 0 ");
    QVariantList binds;
    QString order = QStringLiteral("ORDER BY ");
    if (mine) {
        where += QStringLiteral("AND i.author_id = ? ");
        binds << v.caller.userId;
    } else {
        const QString keyword = QString::fromStdString(req.get_param_value("keyword")).trimmed();
        if (keyword.size() > kMaxKeyword)
            throw badRequest(QStringLiteral("关键词过长"));
        if (!keyword.isEmpty()) {
            QString pattern = keyword;
            pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                .replace(QLatin1Char('%'), QLatin1String("\\%"))
                .replace(QLatin1Char('_'), QLatin1String("\\_"));
            where += QStringLiteral("AND LOWER(i.content) LIKE LOWER(?) ESCAPE '\\' ");
            binds << QLatin1Char('%') + pattern + QLatin1Char('%');
        }
        if (!v.settings.hiddenItems.isEmpty()) {
            where += QStringLiteral("AND i.id NOT IN (%1) ").arg(placeholders(v.settings.hiddenItems.size()));
            binds << idValues(v.settings.hiddenItems);
        }
    }
    QVariantList orderBinds;
    if (!mine && !v.settings.pinned.isEmpty()) {
        order += QStringLiteral("CASE WHEN i.id IN (%1) THEN 0 ELSE 1 END, ")
                     .arg(placeholders(v.settings.pinned.size()));
        orderBinds = idValues(v.settings.pinned);
    }
    order += QStringLiteral("i.created_at DESC, i.id DESC LIMIT ? OFFSET ?");
    binds << orderBinds << size << qint64(page) * size;
    Json out = Json::array();
    for (const Row &r : db.select(QString::fromLatin1(kItemColumns) + where + order, binds))
        out.push_back(itemJson(v, r));
    sendData(res, out);
}

void getItem(View &v, Sql &db, const httplib::Request &req, httplib::Response &res, const Json &)
{
    const QString id = QString::fromStdString(req.matches[1]);
    auto r = visibleItem(v, db, id);
    if (!r)
        throw kNoItem;
    db.exec(QStringLiteral("UPDATE feedback_items SET read_count = read_count + 1 WHERE id = ?"),
        { id.toLongLong() });
    (*r)[QStringLiteral("read_count")] = r->value(QStringLiteral("read_count")).toLongLong() + 1;
    sendData(res, itemJson(v, *r));
}

void createItem(View &v, Sql &db, const httplib::Request &, httplib::Response &res, const Json &body)
{
    if (!v.caller.signedIn())
        throw kSignInFirst;
    if (!v.settings.feedbackEnabled)
        throw Refusal { 403, QStringLiteral("暂不接受新的反馈") };
    const Json content = body.value("content", Json());
    if (!content.is_string())
        throw badRequest(QStringLiteral("请填写反馈内容"));
    const QString text = fromStd(content.get<std::string>());
    if (!validText(text, v.settings.feedbackMaxLength))
        throw badRequest(QStringLiteral("反馈内容过长"));
    static const QStringList types { QStringLiteral("ADVICE"), QStringLiteral("ERROR"), QStringLiteral("ASK"),
        QStringLiteral("HELP"), QStringLiteral("NOTICE"), QStringLiteral("OTHER") };
    const Json type = body.value("type", Json("OTHER"));
    if (!type.is_string() || !types.contains(fromStd(type.get<std::string>())))
        throw badRequest(QStringLiteral("反馈类型无效"));
    const auto info = clientInfoOf(body);
    if (!info)
        throw badRequest(QStringLiteral("客户端信息无效"));
    const Json custom = body.value("customInfo", Json());
    if (!custom.is_null() && (!custom.is_object() || dumpJson(custom).size() > kMaxInfoBytes))
        throw badRequest(QStringLiteral("附加信息无效"));
    Refusal refusal { 400, QString() };
    const auto attachments = attachmentsOf(db, body, v.settings.maxAttachments, &refusal);
    if (!attachments)
        throw refusal;
    if (!attachments->is_null() && !v.settings.feedbackAttachments)
        throw Refusal { 403, QStringLiteral("暂不接受附件") };
    if (text.trimmed().isEmpty() && attachments->is_null())
        throw badRequest(QStringLiteral("请填写反馈内容"));
    if (tooMany(db, "feedback_items", v.caller.userId, kItemsPerHour))
        throw kTooMany;
    const qint64 id = db.nextId(QStringLiteral("feedback_items"), 1);
    const qint64 now = nowMs();
    db.exec(QStringLiteral(
                "INSERT INTO feedback_items (id, author_id, content, type, status, read_count, client_info, "
                "custom_info, attachments, created_at, updated_at, deleted) VALUES (?, ?, ?, ?, ?, 0, ?, "
                "?, ?, ?, ?, 0)"),
        { id, v.caller.userId, text, fromStd(type.get<std::string>()), QStringLiteral("PENDING"),
            jsonColumn(*info), jsonColumn(custom), jsonColumn(*attachments), now, now });
    const auto r = db.one(QString::fromLatin1(kItemColumns) + QStringLiteral("WHERE i.id = ?"), { id });
    sendData(res, itemJson(v, *r));
}

// The author removes their own; an admin removes any.
void deleteItem(View &v, Sql &db, const httplib::Request &req, httplib::Response &res, const Json &)
{
    if (!v.caller.signedIn())
        throw kSignInFirst;
    const QString id = QString::fromStdString(req.matches[1]);
    const auto r = visibleItem(v, db, id);
    if (!r)
        throw kNoItem;
    if (!v.caller.admin && r->value(QStringLiteral("author_id")).toString() != v.caller.userId)
        throw kNotYours;
    db.exec(QStringLiteral("UPDATE feedback_items SET deleted = 1, updated_at = ? WHERE id = ?"),
        { nowMs(), id.toLongLong() });
    sendData(res, Json());
}

void commentFloors(View &v, Sql &db, const httplib::Request &req, httplib::Response &res, const Json &)
{
    const QString id = QString::fromStdString(req.matches[1]);
    if (!visibleItem(v, db, id))
        throw kNoItem;
    const int page = intParam(req, "page", 0, 0, kMaxPage);
    const int size = intParam(req, "size", 20, 1, kMaxPageSize);
    const QString sort = QString::fromStdString(req.get_param_value("sort"));
    if (!sort.isEmpty() && sort != QLatin1String("created_asc") && sort != QLatin1String("created_desc"))
        throw badRequest(QStringLiteral("排序无效"));
    const QString dir
        = sort == QLatin1String("created_desc") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    QString hidden;
    QVariantList hiddenBinds;
    if (!v.settings.hiddenComments.isEmpty()) {
        const QStringList ids(v.settings.hiddenComments.begin(), v.settings.hiddenComments.end());
        hidden = QStringLiteral("AND c.id NOT IN (%1) ").arg(placeholders(ids.size()));
        hiddenBinds = idValues(ids);
    }
    const QString mains
        = QStringLiteral("WHERE c.feedback_id = ? AND c.parent_id IS NULL AND c.deleted = 0 ") + hidden;
    const auto total = db.one(QStringLiteral("SELECT COUNT(*) AS n FROM feedback_comments c ") + mains,
        QVariantList { id.toLongLong() } + hiddenBinds);
    const qint64 count = total ? total->value(QStringLiteral("n")).toLongLong() : 0;
    Json content = Json::array();
    for (const Row &m : db.select(QString::fromLatin1(kCommentColumns) + mains
                 + QStringLiteral("ORDER BY c.created_at %1, c.id %1 LIMIT ? OFFSET ?").arg(dir),
             QVariantList { id.toLongLong() } + hiddenBinds + QVariantList { size, qint64(page) * size })) {
        Json replies = Json::array();
        for (const Row &r : db.select(QString::fromLatin1(kCommentColumns)
                     + QStringLiteral("WHERE c.root_id = ? AND c.deleted = 0 ") + hidden
                     + QStringLiteral("ORDER BY c.created_at ASC, c.id ASC LIMIT ?"),
                 QVariantList { m.value(QStringLiteral("id")) } + hiddenBinds
                     + QVariantList { kMaxRepliesShown + 1 }))
            replies.push_back(commentJson(v, r));
        const bool more = replies.size() > size_t(kMaxRepliesShown);
        if (more)
            replies.erase(replies.end() - 1);
        Json main = commentJson(v, m);
        const qint64 n = qint64(replies.size());
        Json floor { { "id", main["id"] }, { "content", main["content"] }, { "author", main["author"] },
            { "createdAt", main["createdAt"] }, { "mark", main["mark"] }, { "status", main["status"] },
            { "clientInfo", main["clientInfo"] }, { "attachments", main["attachments"] },
            { "replies",
                Json { { "content", replies }, { "currentPage", 0 }, { "totalPages", n > 0 ? 1 : 0 },
                    { "totalElements", n }, { "hasNext", more }, { "hasPrevious", false } } },
            { "pinned", false } };
        content.push_back(floor);
    }
    const qint64 pages = (count + size - 1) / size;
    const qint64 shown = qint64(content.size());
    sendData(res,
        Json { { "content", content }, { "totalElements", count }, { "totalPages", pages }, { "size", size },
            { "number", page }, { "first", page == 0 }, { "last", qint64(page + 1) * size >= count },
            { "empty", shown == 0 }, { "numberOfElements", shown } });
}

void createComment(View &v, Sql &db, const httplib::Request &req, httplib::Response &res, const Json &body)
{
    if (!v.caller.signedIn())
        throw kSignInFirst;
    const QString id = QString::fromStdString(req.matches[1]);
    if (!visibleItem(v, db, id))
        throw kNoItem;
    if (!v.settings.commentEnabled)
        throw Refusal { 403, QStringLiteral("暂不接受评论") };
    const Json content = body.value("content", Json());
    if (!content.is_string())
        throw badRequest(QStringLiteral("请输入评论内容"));
    const QString text = fromStd(content.get<std::string>());
    if (!validText(text, v.settings.commentMaxLength))
        throw badRequest(QStringLiteral("评论过长"));
    const auto info = clientInfoOf(body);
    if (!info)
        throw badRequest(QStringLiteral("客户端信息无效"));
    Refusal refusal { 400, QString() };
    const auto attachments = attachmentsOf(db, body, v.settings.maxAttachments, &refusal);
    if (!attachments)
        throw refusal;
    if (!attachments->is_null() && !v.settings.commentAttachments)
        throw Refusal { 403, QStringLiteral("暂不接受附件") };
    if (text.trimmed().isEmpty() && attachments->is_null())
        throw badRequest(QStringLiteral("请输入评论内容"));
    // A reply joins the floor of the main comment it answers, directly or
    // through another reply.
    QVariant parent;
    QVariant root;
    const Json parentId = body.value("parentId", Json());
    if (!parentId.is_null()) {
        static const QRegularExpression idForm(QStringLiteral("^[0-9]{1,19}$"));
        const QString pid = parentId.is_string() ? fromStd(parentId.get<std::string>()) : QString();
        const auto p = idForm.match(pid).hasMatch()
            ? db.one(QStringLiteral(
                         "SELECT id, root_id FROM feedback_comments WHERE id = ? AND feedback_id = ? AND "
                         "deleted = 0"),
                { pid.toLongLong(), id.toLongLong() })
            : std::nullopt;
        if (!p || v.settings.hiddenComments.contains(pid))
            throw Refusal { 404, QStringLiteral("回复的评论不存在") };
        parent = pid.toLongLong();
        root = p->value(QStringLiteral("root_id")).isNull() ? parent : p->value(QStringLiteral("root_id"));
    }
    if (tooMany(db, "feedback_comments", v.caller.userId, kCommentsPerHour))
        throw kTooMany;
    const qint64 cid = db.nextId(QStringLiteral("feedback_comments"), 1);
    db.exec(QStringLiteral(
                "INSERT INTO feedback_comments (id, feedback_id, author_id, parent_id, root_id, content, "
                "client_info, attachments, created_at, deleted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
        { cid, id.toLongLong(), v.caller.userId, parent, root, text, jsonColumn(*info),
            jsonColumn(*attachments), nowMs() });
    const auto r = db.one(QString::fromLatin1(kCommentColumns) + QStringLiteral("WHERE c.id = ?"), { cid });
    sendData(res, commentJson(v, *r));
}

void deleteComment(View &v, Sql &db, const httplib::Request &req, httplib::Response &res, const Json &)
{
    if (!v.caller.signedIn())
        throw kSignInFirst;
    const QString id = QString::fromStdString(req.matches[1]);
    if (!visibleItem(v, db, id))
        throw kNoItem;
    const auto c = db.one(
        QStringLiteral(
            "SELECT author_id FROM feedback_comments WHERE id = ? AND feedback_id = ? AND deleted = 0"),
        { QString::fromStdString(req.matches[2]).toLongLong(), id.toLongLong() });
    if (!c)
        throw Refusal { 404, QStringLiteral("评论不存在") };
    if (!v.caller.admin && c->value(QStringLiteral("author_id")).toString() != v.caller.userId)
        throw kNotYours;
    db.exec(QStringLiteral("UPDATE feedback_comments SET deleted = 1 WHERE id = ?"),
        { QString::fromStdString(req.matches[2]).toLongLong() });
    sendData(res, Json());
}

void projectConfig(View &v, Sql &, const httplib::Request &, httplib::Response &res, const Json &)
{
    Json config = v.settings.config;
    if (!v.settings.faqEnabledSet)
        config["faqEnabled"] = !FeedbackOwner::faq(v.ctx.config)["items"].empty();
    sendData(res, config);
}

// The questions; a device that already has this version gets no items and
// keeps its own copy.
void faqList(View &v, Sql &, const httplib::Request &req, httplib::Response &res, const Json &)
{
    Json faq = FeedbackOwner::faq(v.ctx.config);
    if (QString::fromStdString(req.get_param_value("version")) == fromStd(faq["version"].get<std::string>()))
        faq["items"] = Json::array();
    sendData(res, faq);
}

QString extensionOf(const QByteArray &head)
{
    if (head.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral(".jpg");
    if (head.startsWith("\x89PNG"))
        return QStringLiteral(".png");
    if (head.startsWith("GIF8"))
        return QStringLiteral(".gif");
    if (head.startsWith("RIFF"))
        return QStringLiteral(".webp");
    return QStringLiteral(".heic");
}

// One image, stored with the uploads; answered with the address it is
// served at.
void upload(ServerContext &ctx, const httplib::Request &req, httplib::Response &res)
{
    try {
        const auto who = identify(ctx, req, Json::object());
        if (const auto *r = std::get_if<Refusal>(&who))
            return sendRefusal(res, *r);
        const Caller caller = std::get<Caller>(who);
        if (!caller.signedIn())
            return sendRefusal(res, kSignInFirst);
        const FeedbackSettings settings = FeedbackOwner::settings(ctx.config);
        if (!settings.feedbackAttachments && !settings.commentAttachments)
            return sendRefusal(res, Refusal { 403, QStringLiteral("暂不接受附件") });
        if (!req.is_multipart_form_data() || req.files.size() != 1 || !req.has_file("file"))
            return sendRefusal(res, badRequest(QStringLiteral("请上传一个文件")));
        const QByteArray bytes = QByteArray::fromStdString(req.get_file_value("file").content);
        if (bytes.size() > settings.maxUploadBytes)
            return sendRefusal(res, Refusal { 413, QStringLiteral("文件大小超过限制") });
        bool busy = false;
        ctx.store.transaction(Store::Kind::Read, [&](Sql &db) {
            const auto r = db.one(
                QStringLiteral("SELECT COUNT(*) AS n FROM stored_files WHERE user_id = ? AND bucket = "
                               "? AND created_at > ?"),
                { caller.userId, QString::fromLatin1(kBucket), nowSeconds() - 3600 });
            busy = r && r->value(QStringLiteral("n")).toLongLong() >= kUploadsPerHour;
        });
        if (busy)
            return sendRefusal(res, kTooMany);
        const QString key = QLatin1String(kBucket) + QLatin1Char('/') + Secrets::randomHex(16)
            + extensionOf(bytes.left(16));
        const char *why = "";
        const int status
            = StoredFiles::store(ctx, caller.userId, QString::fromLatin1(kBucket), key, bytes, &why);
        if (status == 415)
            return sendRefusal(res, Refusal { 415, QStringLiteral("仅支持图片") });
        if (status != 200)
            return sendRefusal(res, Refusal { status, QString::fromUtf8(why) });
        const QString origin = originOf(ctx, QByteArray::fromStdString(req.get_header_value("Host")));
        sendData(res, Json { { "url", toStd(origin + QLatin1String(kFilesPath) + key) } });
    } catch (const std::exception &e) {
        ServerLog::warn(QStringLiteral("feedback upload failed: %1").arg(QString::fromUtf8(e.what())));
        sendRefusal(res, Refusal { 500, QStringLiteral("服务器繁忙，请稍后再试") });
    }
}

// The stored image; the thumbnail and original styles the app asks for
// ("<address>-small480.webp") give the image itself.
void serveImage(ServerContext &ctx, const httplib::Request &req, httplib::Response &res)
{
    StoredFiles::send(ctx, QString::fromStdString(req.matches[1]), res);
}

RawHandler route(Store::Kind kind, bool json, Body body)
{
    return [kind, json, body](ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
        run(ctx, req, res, kind, json, body);
    };
}

void install(OperationTable &t)
{
    const QString api = QLatin1String(kPrefix) + QStringLiteral("/api");
    const QString item = api + QStringLiteral("/v2/feedbacks/([0-9]{1,19})");
    using K = Store::Kind;
    t.addRaw(QStringLiteral("GET"), api + QStringLiteral("/v2/feedbacks"),
        route(K::Read, false,
            [](View &v, Sql &db, const httplib::Request &req, httplib::Response &res, const Json &) {
                listItems(v, db, req, res, false);
            }),
        50);
    t.addRaw(QStringLiteral("GET"), api + QStringLiteral("/v2/feedbacks/my"),
        route(K::Read, false,
            [](View &v, Sql &db, const httplib::Request &req, httplib::Response &res, const Json &) {
                listItems(v, db, req, res, true);
            }),
        50);
    t.addRaw(QStringLiteral("GET"), item, route(K::Write, false, getItem), 50);
    t.addRaw(
        QStringLiteral("POST"), api + QStringLiteral("/v2/feedbacks"), route(K::Write, true, createItem));
    t.addRaw(QStringLiteral("DELETE"), item, route(K::Write, false, deleteItem));
    t.addRaw(QStringLiteral("GET"), item + QStringLiteral("/comments/floor"),
        route(K::Read, false, commentFloors), 50);
    t.addRaw(
        QStringLiteral("POST"), item + QStringLiteral("/comments"), route(K::Write, true, createComment));
    t.addRaw(QStringLiteral("DELETE"), item + QStringLiteral("/comments/([0-9]{1,19})"),
        route(K::Write, false, deleteComment));
    t.addRaw(QStringLiteral("GET"), api + QStringLiteral("/v2/projects/config"),
        route(K::Read, false, projectConfig), 50);
    t.addRaw(QStringLiteral("GET"), api + QStringLiteral("/v1/faq"), route(K::Read, false, faqList), 50);
    t.addRaw(QStringLiteral("POST"), api + QStringLiteral("/v2/upload/public"), upload);
    t.addRaw(QStringLiteral("GET"),
        QLatin1String(kFilesPath)
            + QStringLiteral("(feedback/[0-9a-f]{32}\\.[a-z]{3,4})(?:-[a-z0-9]{1,20}\\.webp)?"),
        serveImage, 50);
}

} // namespace

static const ModuleInstaller installer("feedback", install);

// A closed account takes its posts with it, and the comments on its items.
static const AccountHooks::OnUserDeleted eraseOnClose([](Sql &sql, const QString &userId) {
    sql.exec(
        QStringLiteral("DELETE FROM feedback_comments WHERE author_id = ? OR feedback_id IN (SELECT id FROM "
                       "feedback_items WHERE author_id = ?)"),
        { userId, userId });
    sql.exec(QStringLiteral("DELETE FROM feedback_items WHERE author_id = ?"), { userId });
});
