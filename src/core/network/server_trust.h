#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

// Trust in a server whose certificate this computer's authorities do not
// vouch for (a household's own server with the certificate it made): the
// person compares its fingerprint once, and from then on exactly that
// certificate is accepted for that server (host and port), by Qt's own
// checks with only the expected errors ignored for it. A different one is
// refused and said so. Authority or certificate files the person picks join
// the authorities every connection trusts.
namespace ServerTrust {
// What a server's certificate is to us.
enum class Standing {
    Trusted, // this computer's or a picked authority vouches for it
    Pinned, // the one the person confirmed
    Unknown, // not vouched for, never confirmed: ask
    Changed, // not the one the person confirmed: refuse
    Unreachable, // no TLS answer at all (or not an https address)
};
struct Verdict {
    Standing standing = Standing::Unreachable;
    QString host;
    int port = 0;
    QSslCertificate certificate; // the one the server showed (Unknown, Changed)
    QString fingerprint; // its SHA-256, as the server prints it
    QString reason; // what failed, for Unreachable
};

// Every client that may reach the own server goes through this: pinned
// certificates are accepted on its replies, and a refused one is noted.
void guard(QNetworkAccessManager *manager);

// Connects to the https server and says where its certificate stands.
QCoro::Task<Verdict> check(QString url);

// Keeps `certificate` as the one accepted for the server at `url`.
void pin(const QString &url, const QSslCertificate &certificate);
// Drops the server's pin: its next unknown certificate is asked about again.
void forget(const QString &url);
std::optional<QSslCertificate> pinned(const QString &url);

// Adds the certificates of a PEM or DER file to the trusted authorities and
// keeps them for later starts; false with nothing changed when the file
// holds none.
bool trustFile(const QString &path);
// At start: the kept authorities into Qt's default TLS configuration.
void restore();

// The certificate a server last showed and had refused, if any.
std::optional<Verdict> lastRefused(const QUrl &url);

// The SHA-256 fingerprint of a certificate, as the server prints it.
QString fingerprint(const QSslCertificate &certificate);

// Nothing pinned, no picked authorities (tests).
void resetForTest();
} // namespace ServerTrust
