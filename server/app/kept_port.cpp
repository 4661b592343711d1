#include "app/kept_port.h"

#include "app/server_config.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSaveFile>

namespace {
QString portFile(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("port"));
}
} // namespace

int KeptPort::kept(const QString &dataDir)
{
    QFile f(portFile(dataDir));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const int port = f.read(16).trimmed().toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : 0;
}

int KeptPort::choose(const ServerConfig &config, std::optional<int> explicitPort)
{
    if (explicitPort)
        return *explicitPort;
    if (config.port > 0)
        return config.port;
    const int k = kept(config.dataDir);
    return k > 0 ? k : kDefault;
}

void KeptPort::keep(const QString &dataDir, int port)
{
    if (port <= 0 || kept(dataDir) == port)
        return;
    QSaveFile f(portFile(dataDir));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QByteArray::number(port) + '\n');
        f.commit();
    }
}

QStringList KeptPort::addressesForOthers(const QString &listenAddress, int port, bool tls)
{
    const QString scheme = tls ? QStringLiteral("https://") : QStringLiteral("http://");
    const auto url = [&](const QString &host) {
        const bool v6 = host.contains(QLatin1Char(':'));
        return scheme + (v6 ? QLatin1Char('[') + host + QLatin1Char(']') : host) + QLatin1Char(':')
            + QString::number(port);
    };
    const QHostAddress listen(listenAddress);
    if (listen != QHostAddress::AnyIPv4 && listen != QHostAddress::AnyIPv6 && listen != QHostAddress::Any)
        return { url(listenAddress) };
    QStringList out { url(QHostInfo::localHostName()) };
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (!a.isLoopback() && a.protocol() == QAbstractSocket::IPv4Protocol)
            out << url(a.toString());
    return out;
}
