#include "app/server.h"
#include "common/deploy/deploy_settings.h"
#include "common/deploy/package.h"
#include "util/server_log.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
int stopPipe[2] = { -1, -1 };

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(stopPipe[1], &c, 1);
}
} // namespace

int main(int argc, char **argv)
{
    DovaneServer::setUpProcess();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dovane-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Dovane's own server: accounts, synchronisation, shared books and files for Dovane apps.\n"
        "Settings come from the configuration file (JSON; see docs/server.md); the options below\n"
        "override it. It listens beyond this machine only with TLS."));
    parser.addHelpOption();
    QCommandLineOption configOpt(QStringList { "c", "config" }, "Configuration file (JSON).", "FILE");
    QCommandLineOption dataOpt(QStringList { "d", "data" }, "Data folder (database, outbox, files).", "DIR");
    QCommandLineOption listenOpt("listen", "Address to listen on (default 127.0.0.1).", "ADDRESS");
    QCommandLineOption portOpt(QStringList { "p", "port" }, "Port (0: any free port).", "PORT");
    QCommandLineOption portFileOpt(
        "port-file", "Write the port listened on to this file once ready.", "FILE");
    parser.addOptions({ configOpt, dataOpt, listenOpt, portOpt, portFileOpt });
    parser.process(app);

    DeploySettings::load();
    ServerConfig config;
    config.signing = SigningConstants::fromDeploySettings();
    // The package the desktop app reports, and the deployment's own name.
    config.packageNames = QStringList { QString::fromLatin1(Package::kPackageName),
        DeploySettings::value(QStringLiteral("app_package_name")) };
    config.codeSeparator = DeploySettings::value(QStringLiteral("verify_code_separator"));
    config.feedbackApiKey = DeploySettings::value(QStringLiteral("fabletrove_api_key"));
    config.feedbackApiSecret = DeploySettings::value(QStringLiteral("fabletrove_api_secret"));
    QString error;
    if (parser.isSet(configOpt) && !config.readFile(parser.value(configOpt), &error)) {
        std::fprintf(stderr, "dovane-server: %s\n", qPrintable(error));
        return 2;
    }
    if (parser.isSet(dataOpt))
        config.dataDir = parser.value(dataOpt);
    if (parser.isSet(listenOpt))
        config.listenAddress = parser.value(listenOpt);
    if (parser.isSet(portOpt))
        config.port = parser.value(portOpt).toInt();
    error = config.finish();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "dovane-server: %s\n", qPrintable(error));
        return 2;
    }

    DovaneServer server(config);
    if (!server.start(&error)) {
        std::fprintf(stderr, "dovane-server: %s\n", qPrintable(error));
        return 1;
    }
    if (parser.isSet(portFileOpt)) {
        QFile f(parser.value(portFileOpt));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QByteArray::number(server.port()) + '\n');
    }

    // SIGINT/SIGTERM end the event loop; the server then stops its workers.
    if (::pipe(stopPipe) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        auto *notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    }
    const int rc = app.exec();
    server.stop();
    ServerLog::info(QStringLiteral("stopped"));
    return rc;
}
