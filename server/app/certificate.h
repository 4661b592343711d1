#pragma once

#include <QString>
#include <QStringList>

// The server's own TLS certificate: a key and a self-signed certificate for
// the names and addresses a household's machines reach it by.
namespace ServerCertificate {
// Writes a new key (0600) and certificate valid for `names` (host names or
// IP addresses); false with the reason on failure. An existing pair is
// replaced.
bool make(const QString &certPath, const QString &keyPath, const QStringList &names, QString *error);
// The names a certificate made here should cover: this machine's host name,
// "localhost", the listen address (unless it is the any-address) and every
// address of this machine's interfaces.
QStringList defaultNames(const QString &listenAddress);
// The SHA-256 fingerprint of the first certificate in the file, as the app
// shows it; empty when the file holds none.
QString fingerprint(const QString &certPath);
} // namespace ServerCertificate
