#include "app/server.h"
#include "common/time/clock.h"
#include "http/operation.h"
#include "modules/holiday_table.h"
#include "store/migrations.h"
#include "util/server_log.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>

#include <httplib.h>

// Small services the app reads at start: the home activity, the holiday
// calendar, the remote configuration files and the analytics endpoint.

// The holiday table: the bundled years, then those of the configured file,
// which win year by year (a file refreshed by the owner is read again when it
// changes).
Json holidayTable(const ServerConfig &config)
{
    static QMutex mutex;
    static Json bundled;
    static Json fromFile;
    static QDateTime fileTime;
    QMutexLocker lock(&mutex);
    if (bundled.is_null()) {
        QFile f(QStringLiteral(":/server/holidays.json"));
        bundled = f.open(QIODevice::ReadOnly) ? parseJsonOrDiscarded(f.readAll()) : Json::object();
        if (!bundled.is_object())
            bundled = Json::object();
    }
    if (!config.holidaysFile.isEmpty()) {
        const QFileInfo info(config.holidaysFile);
        if (info.exists() && info.lastModified() != fileTime) {
            QFile f(config.holidaysFile);
            const Json j = f.open(QIODevice::ReadOnly) ? parseJsonOrDiscarded(f.readAll()) : Json();
            fileTime = info.lastModified();
            fromFile = j.is_object() ? j : Json::object();
            if (!j.is_object())
                ServerLog::warn(QStringLiteral("holiday file %1 is not a JSON object; bundled years only")
                                    .arg(config.holidaysFile));
        }
    }
    Json out = bundled;
    for (auto it = fromFile.begin(); it != fromFile.end(); ++it)
        if (it.value().is_object())
            out[it.key()] = it.value();
    return out;
}

namespace {
static const MigrationSteps serviceSteps {
    { 20, "analytics events",
        [](Sql &s) {
            s.exec(QStringLiteral(
                "CREATE TABLE analytics_events (id BIGINT PRIMARY KEY, received_at BIGINT NOT NULL, "
                "event TEXT NOT NULL)"));
        } },
};

Reply holidays(Call &c)
{
    const QString years = c.field("years");
    static const QRegularExpression form(QStringLiteral("^\\d{4}(,\\d{4}){0,19}$"));
    if (!form.match(years).hasMatch())
        return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
    const Json table = holidayTable(c.ctx.config);
    Json out = Json::object();
    for (const QString &y : years.split(QLatin1Char(','))) {
        const auto it = table.find(toStd(y));
        if (it != table.end())
            out[toStd(y)] = *it;
    }
    return ok(Json { { "years", out } });
}

// A remote configuration file the owner put in <data>/config/; none is
// answered 404, which the app reads as "keep what you have".
void configFile(ServerContext &ctx, const httplib::Request &req, httplib::Response &res)
{
    const QString name = QString::fromStdString(req.matches[1]);
    QFile f(QDir(ctx.config.dataDir).filePath(QStringLiteral("config/") + name));
    if (!f.open(QIODevice::ReadOnly)) {
        res.status = 404;
        res.set_content("{\"error\":\"not found\"}", "application/json");
        return;
    }
    const QByteArray bytes = f.readAll();
    res.set_content(bytes.constData(), size_t(bytes.size()), "application/json; charset=utf-8");
}

// Usage events: accepted, and kept only when the configuration says so.
void track(ServerContext &ctx, const httplib::Request &req, httplib::Response &res)
{
    const Json event
        = req.body.size() <= 64 * 1024 ? parseJsonOrDiscarded(QByteArray::fromStdString(req.body)) : Json();
    if (!event.is_object() || !event.contains("type") || !event.contains("payload")) {
        res.status = 400;
        res.set_content("{\"error\":\"bad event\"}", "application/json");
        return;
    }
    if (ctx.config.storeAnalytics) {
        ctx.store.transaction(Store::Kind::Write, [&event](Sql &db) {
            db.exec(QStringLiteral("INSERT INTO analytics_events (id, received_at, event) VALUES (?, ?, ?)"),
                { db.nextId(QStringLiteral("analytics"), 1), nowSeconds(), dumpJsonText(event) });
        });
    }
    res.status = 202;
    res.set_content("{\"ok\":true}", "application/json");
}

void install(OperationTable &t)
{
    // No campaigns here: the home page shows none.
    t.add(
        QStringLiteral("active/home"), Access::Public, Store::Kind::Read, [](Call &) { return ok(Json()); });
    t.add(QStringLiteral("repeat_task/holidays"), Access::Public, Store::Kind::Read, holidays);
    t.addRaw(QStringLiteral("GET"), QStringLiteral(R"(/([A-Za-z0-9_-]{1,64}\.json))"), configFile, 500);
    t.addRaw(QStringLiteral("POST"), QStringLiteral("/api/track"), track);
}
} // namespace

static const ModuleInstaller installer("services", install);
