#include "app/server.h"
#include "http/operation.h"
#include "util/server_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <cmath>

// The currency list with exchange rates. Every price is of one unit in a
// fixed reference currency; the client converts by their ratio, so the
// reference never shows. The bundled table is replaced by the owner's
// <data>/currencies.json, read again when it changes.

namespace {

// The table's currencies, each checked; none when the text is not a table.
std::optional<Json> readTable(const QByteArray &bytes)
{
    const Json j = parseJsonOrDiscarded(bytes);
    if (!j.is_object() || !j.contains("list") || !j["list"].is_array())
        return std::nullopt;
    static const QRegularExpression code(QStringLiteral("^[A-Z0-9]{2,10}$"));
    const qint64 time = j.value("time", qint64(0));
    Json out = Json::array();
    for (const Json &c : j["list"]) {
        if (!c.is_object() || !c.value("symbol", Json()).is_string()
            || !c.value("baseprice", Json()).is_number())
            return std::nullopt;
        const QString symbol = fromStd(c["symbol"].get<std::string>());
        const double price = c["baseprice"].get<double>();
        if (!code.match(symbol).hasMatch() || !std::isfinite(price) || price <= 0)
            return std::nullopt;
        out.push_back(Json { { "symbol", toStd(symbol) }, { "name", c.value("name", toStd(symbol)) },
            { "sign", c.value("sign", toStd(symbol)) }, { "iscommon", c.value("iscommon", -1) == 1 ? 1 : -1 },
            { "type", c.value("type", 1) }, { "baseprice", price },
            { "pricetime", c.value("pricetime", time) }, { "logo", c.value("logo", "") } });
    }
    return out;
}

Json currencyTable(const ServerConfig &config)
{
    static QMutex mutex;
    static Json bundled;
    static Json fromFile;
    static QDateTime fileTime;
    QMutexLocker lock(&mutex);
    if (bundled.is_null()) {
        QFile f(QStringLiteral(":/server/currencies.json"));
        const auto t = f.open(QIODevice::ReadOnly) ? readTable(f.readAll()) : std::nullopt;
        bundled = t ? *t : Json::array();
    }
    const QString path = QDir(config.dataDir).filePath(QStringLiteral("currencies.json"));
    const QFileInfo info(path);
    if (!info.exists()) {
        fromFile = Json();
        fileTime = QDateTime();
    } else if (info.lastModified() != fileTime) {
        QFile f(path);
        const auto t = f.open(QIODevice::ReadOnly) ? readTable(f.readAll()) : std::nullopt;
        fileTime = info.lastModified();
        fromFile = t ? *t : Json();
        if (!t)
            ServerLog::warn(
                QStringLiteral("currency file %1 is not a rate table; bundled rates in use").arg(path));
    }
    return fromFile.is_array() ? fromFile : bundled;
}

Reply list(Call &c)
{
    return ok(Json { { "list", currencyTable(c.ctx.config) } });
}

void install(OperationTable &t)
{
    t.add(QStringLiteral("currency/listv2"), Access::SignedIn, Store::Kind::Read, list);
}
} // namespace

static const ModuleInstaller installer("currencies", install);
