#include "app/server_config.h"

#include "common/json/json.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {
QString text(const Json &o, const char *key, const QString &fallback)
{
    const auto it = o.find(key);
    if (it == o.end() || !it->is_string())
        return fallback;
    return QString::fromStdString(it->get<std::string>());
}

qint64 number(const Json &o, const char *key, qint64 fallback)
{
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer())
        return fallback;
    return it->get<qint64>();
}

QString underData(const QString &dataDir, const QString &path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return QDir(dataDir).filePath(path);
}
} // namespace

bool isLoopbackAddress(const QString &address)
{
    if (address == QLatin1String("localhost"))
        return true;
    if (address == QLatin1String("::1") || address == QLatin1String("[::1]"))
        return true;
    // 127.0.0.0/8, written as four decimal parts.
    static const QRegularExpression v4(QStringLiteral("^127\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch m = v4.match(address);
    if (!m.hasMatch())
        return false;
    for (int i = 1; i <= 3; ++i)
        if (m.captured(i).toInt() > 255)
            return false;
    return true;
}

QString ServerConfig::outboxPath() const
{
    return QDir(dataDir).filePath(QStringLiteral("outbox.txt"));
}

QString ServerConfig::filesDir() const
{
    return QDir(dataDir).filePath(QStringLiteral("files"));
}

bool ServerConfig::readFile(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    const Json o = parseJsonOrDiscarded(f.readAll());
    if (!o.is_object()) {
        *error = QStringLiteral("%1 is not a JSON object").arg(path);
        return false;
    }
    listenAddress = text(o, "listen", listenAddress);
    port = int(number(o, "port", port));
    dataDir = text(o, "data_dir", dataDir);
    if (const auto db = o.find("database"); db != o.end() && db->is_object()) {
        database.driver = text(*db, "driver", database.driver);
        database.sqlitePath = text(*db, "file", database.sqlitePath);
        database.pgHost = text(*db, "host", database.pgHost);
        database.pgPort = int(number(*db, "port", database.pgPort));
        database.pgDatabase = text(*db, "name", database.pgDatabase);
        database.pgUser = text(*db, "user", database.pgUser);
        database.pgPassword = text(*db, "password", database.pgPassword);
    }
    if (const auto t = o.find("tls"); t != o.end() && t->is_object()) {
        tlsCert = text(*t, "cert", tlsCert);
        tlsKey = text(*t, "key", tlsKey);
        if (const auto m = t->find("make"); m != t->end() && m->is_boolean())
            tlsMake = m->get<bool>();
    }
    if (const auto m = o.find("mail"); m != o.end() && m->is_object()) {
        mailMode = text(*m, "mode", mailMode);
        smtp.host = text(*m, "host", smtp.host);
        smtp.port = int(number(*m, "port", smtp.port));
        smtp.user = text(*m, "user", smtp.user);
        smtp.password = text(*m, "password", smtp.password);
        smtp.from = text(*m, "from", smtp.from);
        const QString security = text(*m, "security", QStringLiteral("starttls"));
        if (!SmtpSettings::securityFromText(security, &smtp.security)) {
            *error = QStringLiteral("unknown mail security \"%1\" (starttls, tls or none)").arg(security);
            return false;
        }
    }
    logFile = text(o, "log_file", logFile);
    publicUrl = text(o, "public_url", publicUrl);
    storeAnalytics = text(o, "analytics", storeAnalytics ? QStringLiteral("store") : QStringLiteral("drop"))
        == QLatin1String("store");
    holidaysFile = text(o, "holidays_file", holidaysFile);
    if (const auto l = o.find("limits"); l != o.end() && l->is_object()) {
        maxBodyBytes = number(*l, "body_bytes", maxBodyBytes);
        maxUploadBytes = number(*l, "upload_bytes", maxUploadBytes);
        maxStoredBytesPerUser = number(*l, "storage_bytes", maxStoredBytesPerUser);
        passwordChecksAtOnce
            = int(std::clamp<qint64>(number(*l, "password_checks", passwordChecksAtOnce), 0, 64));
        connectionsPerClient
            = int(std::clamp<qint64>(number(*l, "connections_per_client", connectionsPerClient), 1, 10000));
        requestDeadlineSec
            = int(std::clamp<qint64>(number(*l, "request_seconds", requestDeadlineSec), 1, 600));
        keepAliveSec = int(std::clamp<qint64>(number(*l, "keep_alive_seconds", keepAliveSec), 1, 600));
    }
    return true;
}

QString ServerConfig::finish()
{
    if (dataDir.isEmpty())
        return QStringLiteral("no data folder: set \"data_dir\" or pass --data DIR");
    if (!QDir().mkpath(dataDir))
        return QStringLiteral("cannot create the data folder %1").arg(dataDir);
    dataDir = QDir(dataDir).absolutePath();
    if (database.driver != QLatin1String("sqlite") && database.driver != QLatin1String("postgres"))
        return QStringLiteral("unknown database driver \"%1\" (sqlite or postgres)").arg(database.driver);
    if (database.sqlitePath.isEmpty())
        database.sqlitePath = QStringLiteral("dovane.sqlite");
    database.sqlitePath = underData(dataDir, database.sqlitePath);
    tlsCert = underData(dataDir, tlsCert);
    tlsKey = underData(dataDir, tlsKey);
    logFile = underData(dataDir, logFile);
    holidaysFile = underData(dataDir, holidaysFile);
    if (tlsCert.isEmpty() != tlsKey.isEmpty())
        return QStringLiteral("TLS needs both a certificate and a key");
    // Tokens and passwords would cross the network in the clear.
    if (!isLoopbackAddress(listenAddress) && !tls())
        return QStringLiteral("refusing to listen on %1 without TLS: set \"tls\" or listen on 127.0.0.1")
            .arg(listenAddress);
    if (mailMode != QLatin1String("outbox") && mailMode != QLatin1String("smtp"))
        return QStringLiteral("unknown mail mode \"%1\" (outbox or smtp)").arg(mailMode);
    if (mailMode == QLatin1String("smtp")) {
        // Refused rather than started with codes nobody would receive.
        static const QRegularExpression address(QStringLiteral("^[^@\\s<>]+@[^@\\s<>]+$"));
        if (smtp.host.isEmpty() || !address.match(smtp.from).hasMatch())
            return QStringLiteral("mail mode smtp needs \"host\" and a \"from\" address");
        if (smtp.port <= 0 || smtp.port > 65535)
            return QStringLiteral("mail port %1 out of range").arg(smtp.port);
        // The password and the codes would cross the network in the clear.
        if (smtp.security == SmtpSettings::Security::None && !isLoopbackAddress(smtp.host))
            return QStringLiteral("mail security \"none\" is only for a relay on this machine; use "
                                  "\"starttls\" or \"tls\" for %1")
                .arg(smtp.host);
    }
    if (port < 0 || port > 65535)
        return QStringLiteral("port %1 out of range").arg(port);
    return {};
}
