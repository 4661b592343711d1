#include "http/operation.h"

#include "app/server.h"
#include "common/time/clock.h"
#include "modules/accounts.h"
#include "util/server_log.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

Reply ok(const Json &data)
{
    Reply r;
    r.envelope = Json { { "ec", 200 }, { "em", "" }, { "data", data } };
    return r;
}

QByteArray Reply::text() const
{
    if (dataText.empty() || !envelope.is_object())
        return dumpJson(envelope);
    // Written into one buffer: the texts are large, and each joined copy of
    // them cost more than the page's rows took to read.
    qsizetype size = 256;
    for (const auto &[name, text] : dataText)
        size += qsizetype(name.size()) + text.size() + 4;
    QByteArray out;
    out.reserve(size);
    auto member = [&out](bool &first, const std::string &name) {
        if (!first)
            out += ',';
        first = false;
        out += dumpJson(Json(name));
        out += ':';
    };
    out += '{';
    bool firstOuter = true;
    for (auto it = envelope.begin(); it != envelope.end(); ++it) {
        member(firstOuter, it.key());
        if (it.key() != "data" || !it.value().is_object()) {
            out += dumpJson(it.value());
            continue;
        }
        out += '{';
        bool first = true;
        for (const auto &[name, text] : dataText) {
            member(first, name);
            out += text;
        }
        for (auto d = it.value().begin(); d != it.value().end(); ++d) {
            member(first, d.key());
            out += dumpJson(d.value());
        }
        out += '}';
    }
    out += '}';
    return out;
}

Reply fail(int ec, const QString &em)
{
    Reply r;
    r.envelope = Json { { "ec", ec }, { "em", toStd(em) } };
    return r;
}

Reply refuse(int innerCode, const QString &msg)
{
    return fail(ErrorCode::kRefused, dumpJsonText(Json { { "code", innerCode }, { "msg", toStd(msg) } }));
}

void Call::transaction(Store::Kind kind, const std::function<void()> &body)
{
    Sql *outer = sql;
    struct Restore {
        Sql *&sql;
        Sql *outer;
        ~Restore() { sql = outer; }
    } restore { sql, outer };
    ctx.store.transaction(
        kind,
        [&](Sql &s) {
            sql = &s;
            body();
        },
        writeTurn());
}

Store::Turn Call::writeTurn() const
{
    return userId.isEmpty() ? Store::Turn::Yields : Store::Turn::First;
}

std::optional<Reply> Call::takeToken(const std::optional<TokenRow> &row, Sql &db)
{
    tokenPending = false;
    if (!row)
        return refuse(ErrorCode::kSignedOut, QStringLiteral("登录已失效，请重新登录"));
    userId = row->userId;
    // A token in use lives on; one left unused runs out.
    const qint64 now = nowSeconds();
    if (row->expiresAt - now < AccountRules::kTokenLifetimeSec - AccountRules::kTokenRenewSec)
        db.exec(QStringLiteral("UPDATE tokens SET expires_at = ? WHERE token_digest = ?"),
            { now + AccountRules::kTokenLifetimeSec, tokenDigest });
    // A caller acts only for itself.
    for (const char *own : { "uid", "fr" }) {
        const QString v = field(own);
        if (!v.isEmpty() && v != userId)
            return refuse(ErrorCode::kForbidden, QStringLiteral("无权操作"));
    }
    return std::nullopt;
}

std::optional<Reply> Call::lookUpToken(Sql &db)
{
    const auto row = db.one(
        QStringLiteral("SELECT user_id, expires_at FROM tokens WHERE token_digest = ? AND expires_at > ?"),
        { tokenDigest, nowSeconds() });
    return takeToken(row
            ? std::optional<TokenRow>(TokenRow { row->value(QStringLiteral("user_id")).toString(),
                row->value(QStringLiteral("expires_at")).toLongLong() })
            : std::nullopt,
        db);
}

QString Call::field(const char *name) const
{
    for (const auto &f : fields)
        if (f.first == QLatin1String(name))
            return f.second;
    return {};
}

bool Call::has(const char *name) const
{
    for (const auto &f : fields)
        if (f.first == QLatin1String(name))
            return true;
    return false;
}

QByteArray Call::header(const char *name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QString originOf(const ServerContext &ctx, const QByteArray &hostHeader)
{
    if (!ctx.config.publicUrl.isEmpty())
        return ctx.publicUrl;
    const QString host = QString::fromLatin1(hostHeader);
    static const QRegularExpression plain(QStringLiteral(
        R"(^[A-Za-z0-9.\-]{1,253}(?::[0-9]{1,5})?$|^\[[0-9A-Fa-f:.]{2,45}\](?::[0-9]{1,5})?$)"));
    if (plain.match(host).hasMatch())
        return QStringLiteral("%1://%2").arg(
            ctx.config.tls() ? QStringLiteral("https") : QStringLiteral("http"), host);
    return ctx.publicUrl;
}

QString Call::origin() const
{
    return originOf(ctx, header("Host"));
}

void OperationTable::add(const QString &path, Access access, Store::Kind kind, Handler handler)
{
    if (_ops.count(path))
        ServerLog::warn(QStringLiteral("operation %1 installed twice; the later one wins").arg(path));
    _ops[path] = Operation { access, kind, std::move(handler) };
}

void OperationTable::addSteps(const QString &path, Access access, Handler handler)
{
    add(path, access, Store::Kind::Write, std::move(handler));
    _ops[path].ownTransactions = true;
}

void OperationTable::addReadingToken(const QString &path, Store::Kind kind, Handler handler)
{
    add(path, Access::SignedIn, kind, std::move(handler));
    _ops[path].readsToken = true;
}

void OperationTable::addRaw(const QString &method, const QString &pattern, RawHandler handler, int order)
{
    _raw.push_back(RawRoute { method, pattern, std::move(handler), order });
}

std::vector<OperationTable::RawRoute> OperationTable::rawRoutes() const
{
    std::vector<RawRoute> out = _raw;
    std::stable_sort(
        out.begin(), out.end(), [](const RawRoute &a, const RawRoute &b) { return a.order < b.order; });
    return out;
}

const Operation *OperationTable::find(const QString &path) const
{
    const auto it = _ops.find(path);
    return it == _ops.end() ? nullptr : &it->second;
}

QStringList OperationTable::paths() const
{
    QStringList out;
    for (const auto &[p, op] : _ops)
        out << p;
    return out;
}

namespace {
std::vector<std::pair<const char *, ModuleInstaller::Install>> &installers()
{
    static std::vector<std::pair<const char *, ModuleInstaller::Install>> list;
    return list;
}
} // namespace

ModuleInstaller::ModuleInstaller(const char *name, Install install)
{
    installers().emplace_back(name, install);
}

OperationTable OperationTable::build()
{
    OperationTable t;
    for (const auto &[name, install] : installers())
        install(t);
    return t;
}
