// A child process for the tests that need a real process around the code:
//   probe exit                 opens the database of DOVANE_DATA_DIR, quits
//                              the event loop and returns as the app's main
//                              does; the test wants exit status 0.
//   probe sync <db> <kv> <host> <user> <token>
//                              one full synchronisation run of a device on
//                              those files against the API stand-in; the
//                              test kills it with SIGKILL part-way.
//   probe image <file>         decodes the file's bytes as the app's pictures
//                              are; prints "<width>x<height>" (0x0 when it
//                              does not decode), then the file name of each
//                              image plugin the process has loaded.
#include "../support/test_signing.h"
#include "common/deploy/deploy_settings.h"
#include "core/async/fire_and_forget.h"
#include "core/database/database.h"
#include "core/image/image_format.h"
#include "core/kv/kv.h"
#include "core/network/api_environment.h"
#include "core/network/api_http_client.h"
#include "core/session/session_context.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/snyc/pull/data_sync_pull_impl.h"
#include "database/bill_dao.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include <memory>

namespace {

QCoro::Task<> openThenQuit()
{
    co_await DBProvider::db().database();
    QCoreApplication::quit();
}

struct SyncArgs {
    QString db, kv, host, user, token;
};

// The same signing constants and device as the tests' request fixture.
void installEnvironment(const SyncArgs &a)
{
    installTestSigning();
    const ApiDeviceFacts facts = testDeviceFacts();
    ApiEnvironment env = ApiEnvironment::defaults();
    env.apiHost = [h = a.host] { return h; };
    env.serverProxy = [] { return QString(); };
    env.signOut = [] {};
    env.toast = [](const QString &) {};
    env.device = [facts] { return facts; };
    env.languageCode = [] { return QStringLiteral("zh"); };
    env.countryCode = [] { return QStringLiteral("CN"); };
    env.timeZoneOffsetSec = [] { return qint64(28800); };
    ApiEnvironment::install(env);
    ApiHttpClient::setMsPerSecondForTest(40);
    KV::resetForTest(a.kv);
    KV::init();
    SessionContext::instance().setAccount(a.user, a.token);
    DataSyncPullImpl::setFirstPullPauseForTest(0, 0);
}

QCoro::Task<> syncOnce(std::shared_ptr<DBProvider> db)
{
    DBProvider::Scope scope(*db);
    DataSyncerV2 syncer;
    co_await syncer.startSyncWithResult(true);
    KV::flush();
    QCoreApplication::quit();
}

// The image plugins mapped into this process, by file name.
QStringList loadedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return { QStringLiteral("(no /proc/self/maps)") };
    QSet<QString> names;
    for (const QByteArray &line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/"))
            names.insert(QFileInfo(QString::fromLocal8Bit(line.mid(line.indexOf('/')))).fileName());
    QStringList out(names.begin(), names.end());
    out.sort();
    return out;
}

int decodeImage(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    const QImage image = ImageFormat::decode(f.readAll());
    QTextStream out(stdout);
    out << image.width() << 'x' << image.height() << '\n';
    for (const QString &name : loadedImagePlugins())
        out << name << '\n';
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 2 && args[1] == QLatin1String("exit")) {
        fireAndForget(openThenQuit(), "probe exit");
        const int rc = app.exec();
        DBProvider::shutdown();
        return rc;
    }
    if (args.size() >= 7 && args[1] == QLatin1String("sync")) {
        installEnvironment(SyncArgs { args[2], args[3], args[4], args[5], args[6] });
        std::shared_ptr<DBProvider> db = DBProvider::createForFile(args[2]);
        fireAndForget(syncOnce(db), "probe sync");
        return app.exec();
    }
    if (args.size() >= 3 && args[1] == QLatin1String("image"))
        return decodeImage(args[2]);
    QTextStream(stderr)
        << "usage: probe exit | probe sync <db> <kv> <host> <user> <token> | probe image <file>\n";
    return 2;
}
