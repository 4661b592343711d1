#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One region's set of API hosts: the host the remote configuration
// announced, the one the user picked, a built-in default and the hosts
// offered for selection. Values live in the system scope under keys named
// after the set ("" for mainland China, "overseas").
class LocationHostConfig {
public:
    LocationHostConfig(QString name, QString defaultHost, QStringList hostList);

    const QString &name() const { return _name; }
    const QString &defaultHost() const { return _defaultHost; }
    const QStringList &hostList() const { return _hostList; }

    QString getConfigHost();
    QString getSelectHost();
    QString getCurrentHost();
    void saveSelectHost(const QString &host);
    void saveConfigHost(const QString &host);

    QString configHostKey() const
    {
        return QStringLiteral("configkit_") + _name + QStringLiteral("_api_host");
    }
    QString selectHostKey() const { return _name + QStringLiteral("select_api_host2"); }

private:
    QString _name;
    QString _defaultHost;
    QStringList _hostList;
    QString _configHost; // empty: not read yet
    std::optional<QString> _selectHost; // none: not read yet
};
