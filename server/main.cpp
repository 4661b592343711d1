#include "app/backup.h"
#include "app/certificate.h"
#include "app/kept_port.h"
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
    QCommandLineOption portOpt(QStringList { "p", "port" },
        "Port (0: any free port; default: the configured one, else the one kept in the data folder, else "
        "8470).",
        "PORT");
    QCommandLineOption portFileOpt(
        "port-file", "Write the port listened on to this file once ready.", "FILE");
    QCommandLineOption makeCertOpt("make-certificate",
        "Make a key and a self-signed certificate for this machine's names and addresses, print its "
        "fingerprint and exit.");
    QCommandLineOption certNameOpt(
        "cert-name", "A further host name or address for --make-certificate (repeatable).", "NAME");
    QCommandLineOption fingerprintOpt("fingerprint", "Print the TLS certificate's fingerprint and exit.");
    QCommandLineOption backupOpt(
        "backup", "Write a consistent copy of the SQLite database to FILE (while running) and exit.", "FILE");
    parser.addOptions({ configOpt, dataOpt, listenOpt, portOpt, portFileOpt, makeCertOpt, certNameOpt,
        fingerprintOpt, backupOpt });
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
    std::optional<int> explicitPort;
    if (parser.isSet(portOpt)) {
        bool ok = false;
        explicitPort = parser.value(portOpt).toInt(&ok);
        if (!ok)
            explicitPort = -1; // refused by finish() below
    }
    const bool makeCert = parser.isSet(makeCertOpt);
    if (makeCert && !config.tls()) {
        config.tlsCert = QStringLiteral("cert.pem");
        config.tlsKey = QStringLiteral("key.pem");
    }
    if (explicitPort)
        config.port = *explicitPort;
    error = config.finish();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "dovane-server: %s\n", qPrintable(error));
        return 2;
    }
    if (makeCert || (config.tlsMake && config.tls() && !QFile::exists(config.tlsCert))) {
        QStringList names = ServerCertificate::defaultNames(config.listenAddress);
        for (const QString &n : parser.values(certNameOpt))
            if (!names.contains(n, Qt::CaseInsensitive))
                names.prepend(n);
        if (!ServerCertificate::make(config.tlsCert, config.tlsKey, names, &error)) {
            std::fprintf(stderr, "dovane-server: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("certificate %s, key %s\nfor %s\n", qPrintable(config.tlsCert), qPrintable(config.tlsKey),
            qPrintable(names.join(QStringLiteral(", "))));
    }
    if (makeCert || parser.isSet(fingerprintOpt)) {
        const QString fp = config.tls() ? ServerCertificate::fingerprint(config.tlsCert) : QString();
        if (fp.isEmpty()) {
            std::fprintf(stderr, "dovane-server: no TLS certificate configured or readable\n");
            return 1;
        }
        std::printf("SHA-256 fingerprint %s\n", qPrintable(fp));
        return 0;
    }
    if (parser.isSet(backupOpt)) {
        if (!writeBackup(config, parser.value(backupOpt), &error)) {
            std::fprintf(stderr, "dovane-server: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("backup written to %s\n", qPrintable(parser.value(backupOpt)));
        return 0;
    }
    config.port = KeptPort::choose(config, explicitPort);

    DovaneServer server(config);
    if (!server.start(&error)) {
        std::fprintf(stderr, "dovane-server: %s\n", qPrintable(error));
        return 1;
    }
    KeptPort::keep(config.dataDir, server.port());
    if (config.tls()) {
        const QString fp = ServerCertificate::fingerprint(config.tlsCert);
        std::printf("SHA-256 fingerprint %s\n", qPrintable(fp));
        ServerLog::info(QStringLiteral("certificate fingerprint SHA-256 %1").arg(fp));
    }
    for (const QString &a : KeptPort::addressesForOthers(config.listenAddress, server.port(), config.tls()))
        std::printf("reachable at %s\n", qPrintable(a));
    std::fflush(stdout);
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
