#pragma once

#include "app/smtp_sender.h"
#include "common/deploy/security.h"
#include "store/store.h"

#include <QString>
#include <QStringList>

#include <optional>

// Everything the server reads at start, from one JSON file:
// {
//   "listen": "127.0.0.1", "port": 8470, "data_dir": "/var/lib/dovane",
//   "database": { "driver": "sqlite" } or
//               { "driver": "postgres", "host": "...", "port": 5432, "name": "...", "user": "...",
//               "password": "..." },
//   "tls": { "cert": "/path/cert.pem", "key": "/path/key.pem", "make": true },
//                                            ("make": a self-signed pair made on first start)
//   "mail": { "mode": "outbox" },            (or "smtp" with "host", "port", "security", "user",
//                                             "password", "from"; security "starttls", "tls" or "none")
//   "log_file": "/var/log/dovane-server.log",
//   "public_url": "https://books.example.org",
//   "analytics": "drop",                     (or "store")
//   "holidays_file": "/path/holidays.json",
//   "limits": { "body_bytes": 2097152, "upload_bytes": 10485760, "storage_bytes": 1073741824,
//               "password_checks": 4, "connections_per_client": 32, "request_seconds": 20,
//               "keep_alive_seconds": 5 }
// }
// Relative paths are read from the data folder.
struct ServerConfig {
    QString listenAddress = QStringLiteral("127.0.0.1");
    int port = 0; // 0: any free port
    QString dataDir;
    StoreOptions database; // sqlitePath defaults to <data_dir>/dovane.sqlite
    QString tlsCert;
    QString tlsKey;
    bool tlsMake = false;
    QString mailMode = QStringLiteral("outbox");
    SmtpSettings smtp; // with mailMode "smtp"
    QString logFile;
    QString publicUrl; // how clients reach us; defaults to the listen address
    bool storeAnalytics = false;
    QString holidaysFile;
    qint64 maxBodyBytes = 2 * 1024 * 1024;
    qint64 maxUploadBytes = 10 * 1024 * 1024;
    // Files one user keeps, finished and unfinished uploads together.
    qint64 maxStoredBytesPerUser = 1024LL * 1024 * 1024;
    // Argon2 runs at once, 19 MiB each: the bound of the sign-ins' memory.
    // 0: a quarter of the cores, 1 to 4.
    int passwordChecksAtOnce = 0;
    // Open connections from one client address; more are closed at once.
    int connectionsPerClient = 32;
    // A request's headers and body arrive within this, or it is dropped.
    int requestDeadlineSec = 20;
    // A kept-alive connection with no new request for this long is closed.
    // It holds no worker meanwhile, only its socket.
    int keepAliveSec = 5;

    // The request signature the clients were built with, and their package.
    SigningConstants signing;
    QStringList packageNames; // "Pkg" values accepted; empty accepts any
    QString codeSeparator; // of the code digest the client checks typed codes against
    // The key and signing secret the app's feedback client is built with.
    QString feedbackApiKey;
    QString feedbackApiSecret;

    bool tls() const { return !tlsCert.isEmpty() && !tlsKey.isEmpty(); }
    QString outboxPath() const;
    QString filesDir() const;

    // Reads the file over the defaults; false with a message on bad input.
    bool readFile(const QString &path, QString *error);
    // Fills the paths that depend on the data folder; the message of the
    // first setting that cannot work (e.g. listening beyond this machine
    // without TLS), empty when all is well.
    QString finish();
};

// True for 127.0.0.0/8, ::1 and "localhost".
bool isLoopbackAddress(const QString &address);
