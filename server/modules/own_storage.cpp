#include "modules/own_storage.h"

#include "app/server.h"
#include "http/operation.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QUrl>

namespace {

int portOf(const QUrl &u)
{
    return u.port(u.scheme() == QLatin1String("https") ? 443 : 80);
}

bool sameHost(const QUrl &u, const QString &base)
{
    const QUrl b(base);
    return b.isValid() && !b.host().isEmpty() && b.host().compare(u.host(), Qt::CaseInsensitive) == 0
        && portOf(b) == portOf(u);
}

bool wildcard(const QString &listen)
{
    return listen == QLatin1String("0.0.0.0") || listen == QLatin1String("::") || listen.isEmpty();
}

// This machine on the port the server listens on. When it listens on one
// address only, another address of the machine is another program's.
bool thisMachine(const ServerContext &ctx, const QUrl &u)
{
    if (ctx.port == 0 || portOf(u) != ctx.port)
        return false;
    const QString host = u.host().toLower();
    const QString listen = ctx.config.listenAddress;
    if (isLoopbackAddress(host))
        return wildcard(listen) || isLoopbackAddress(listen);
    if (!wildcard(listen))
        return QHostAddress(host) == QHostAddress(listen) || host == listen.toLower();
    const QString name = QHostInfo::localHostName().toLower();
    if (!name.isEmpty() && (host == name || host == name + QStringLiteral(".local")))
        return true;
    const QHostAddress address(host);
    if (address.isNull())
        return false;
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::any_of(own.cbegin(), own.cend(), [&](const QHostAddress &a) { return a.isEqual(address); });
}

bool held(Sql &db, const QString &key)
{
    return drawnPicture(key)
        || db.one(QStringLiteral("SELECT 1 FROM stored_files WHERE file_key = ?"), { key });
}

} // namespace

namespace OwnStorage {

QString keyOf(const QString &path)
{
    return path.section(QLatin1Char('!'), 0, 0);
}

std::optional<QString> pathOf(
    const ServerContext &ctx, Sql &db, const QString &address, const QString &origin)
{
    if (!address.contains(QStringLiteral("://")))
        return std::nullopt;
    const QUrl u(address, QUrl::StrictMode);
    if (!u.isValid() || (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https"))
        || u.host().isEmpty() || !u.userInfo().isEmpty() || u.hasQuery() || u.hasFragment())
        return std::nullopt;
    // The key and the image style as the file routes read them.
    static const QRegularExpression form(
        QStringLiteral("^/([A-Za-z0-9][A-Za-z0-9._/-]{0,199})(![A-Za-z0-9_]{1,32})?$"));
    const QRegularExpressionMatch m = form.match(u.path(QUrl::FullyEncoded));
    if (!m.hasMatch())
        return std::nullopt;
    if (!sameHost(u, origin) && !sameHost(u, ctx.publicUrl) && !thisMachine(ctx, u))
        return std::nullopt;
    if (!held(db, m.captured(1)))
        return std::nullopt;
    return m.captured(1) + m.captured(2);
}

Json cover(const Call &c, const Json &kept)
{
    if (!kept.is_string())
        return kept;
    if (const auto path = pathOf(c.ctx, c.db(), fromStd(kept.get<std::string>()), c.origin()))
        return toStd(keyOf(*path));
    return kept;
}

QString avatar(const ServerContext &ctx, Sql &db, const QString &kept, const QString &origin)
{
    if (const auto path = pathOf(ctx, db, kept, origin))
        return origin + QLatin1Char('/') + *path;
    return kept;
}

QString avatar(const Call &c, const QString &kept)
{
    return avatar(c.ctx, c.db(), kept, c.origin());
}

} // namespace OwnStorage
