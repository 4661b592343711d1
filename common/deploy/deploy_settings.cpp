/*
 * Keeps deployment settings as one process-wide map of strings, filled on first use. load() layers
 * built-in defaults under one optional outer file, and later keys replace earlier ones. set()
 * changes the map in memory only, until the next load().
 */
#include "common/deploy/deploy_settings.h"

#include "common/json/json.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>

namespace {
void mergeFile(const QString &path, QHash<QString, QString> &into, bool required)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (required)
            qWarning("部署设置文件无法读取: %s", qPrintable(path));
        return;
    }
    const Json j = parseJsonOrDiscarded(f.readAll());
    // Unparsable text ends here too, as a discarded value is not an object; earlier layers stay in
    // force.
    if (!j.is_object()) {
        qWarning("部署设置文件不是 JSON 对象: %s", qPrintable(path));
        return;
    }
    // Scalars become text; null, arrays and nested objects are skipped, keeping any earlier value.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (it->is_string())
            into[key] = QString::fromStdString(it->get<std::string>());
        else if (it->is_number_integer())
            into[key] = QString::number(it->get<qint64>());
        else if (it->is_number_float())
            into[key] = doubleToText(it->get<double>());
        else if (it->is_boolean())
            into[key] = it->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    }
}
} // namespace

QHash<QString, QString> &DeploySettings::values()
{
    static QHash<QString, QString> v;
    return v;
}

bool &DeploySettings::loaded()
{
    static bool l = false;
    return l;
}

void DeploySettings::load()
{
    QHash<QString, QString> v;
    mergeFile(QStringLiteral(":/deploy_defaults.json"), v, true);
    // The variable replaces deploy.json rather than adding to it.
    const QString env = qEnvironmentVariable("DOVANE_DEPLOY_SETTINGS");
    if (!env.isEmpty()) {
        // The application folder is known only once a QCoreApplication exists, so a load before
        // that leaves deploy.json out.
        mergeFile(env, v, true);
    } else if (QCoreApplication::instance()) {
        mergeFile(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("deploy.json")), v, false);
    }
    values() = v;
    loaded() = true;
}

QString DeploySettings::value(const QString &key)
{
    if (!loaded())
        load();
    const auto it = values().constFind(key);
    if (it == values().constEnd()) {
        qWarning("未知的部署设置: %s", qPrintable(key));
        return {};
    }
    return *it;
}

int DeploySettings::intValue(const QString &key, int fallback)
{
    bool ok = false;
    // An unknown key, an empty value or text such as "2.5" all give the fallback.
    const int v = value(key).toInt(&ok);
    return ok ? v : fallback;
}

void DeploySettings::set(const QString &key, const QString &value)
{
    // Without this, the first later read would load and wipe the new value.
    if (!loaded())
        load();
    values()[key] = value;
}

void DeploySettings::overrideForTest(const QString &key, const QString &value)
{
    set(key, value);
}

void DeploySettings::resetForTest()
{
    // Loading replaces the whole map, which drops every override.
    load();
}
