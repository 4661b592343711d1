/*
 * Decides which TLS certificates are accepted beyond the system's authorities, and keeps the
 * answers in two stored JSON texts: pins by server, and picked authorities. A guarded manager
 * hands its TLS errors to one handler, which either lets a pinned certificate through or notes a
 * verdict in an in-memory table. A check sends a real request through such a manager and reads
 * that table when no answer came. Picked authorities take another path: they are merged into Qt's
 * default TLS configuration, so they have to be restored before the connections that rely on them.
 */
#include "core/network/server_trust.h"

#include "common/deploy/fingerprint.h"
#include "common/json/json.h"
#include "core/kv/kv.h"
#include "core/network/proxy/proxy_http_overrides.h"
#include "core/network/reply_ptr.h"

#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslError>

#include <algorithm>

namespace {
const QString kPinsKey = QStringLiteral("server_trust_pins"); // {"host:port": PEM}
const QString kAuthoritiesKey = QStringLiteral("server_trust_authorities"); // [PEM]

// Pins and refusals are both filed under this key. A missing port counts as 443, so "nas" and
// "nas:443" give the same key, while "nas:8443" is a separate server with its own pin.
QString keyOf(const QUrl &u)
{
    return u.host().toLower() + QLatin1Char(':') + QString::number(u.port(443));
}

// Held for this process only, one verdict per server: a newer refusal replaces the older one.
QHash<QString, ServerTrust::Verdict> &refused()
{
    static QHash<QString, ServerTrust::Verdict> seen;
    return seen;
}

// The authorities before any picked one was added, to go back to.
QList<QSslCertificate> &systemAuthorities()
{
    // Read once, on the first call, so that call has to come before the default configuration is
    // changed. applyAuthorities() keeps this order by calling here before it sets its own list.
    static QList<QSslCertificate> certs = QSslConfiguration::defaultConfiguration().caCertificates();
    return certs;
}

// An absent key, a value of another type, unreadable JSON and JSON of another kind all give an
// empty value of `kind`, so callers can search, loop or insert without checking first.
Json kept(const QString &key, Json::value_t kind)
{
    std::optional<QString> text;
    try {
        text = KV::getSysString(key);
    } catch (const KVTypeError &) {
    }
    Json j = text ? parseJsonOrDiscarded(*text) : Json(kind);
    return j.type() == kind ? j : Json(kind);
}

std::optional<QSslCertificate> pinnedFor(const QUrl &u)
{
    const Json pins = kept(kPinsKey, Json::value_t::object);
    const auto it = pins.find(keyOf(u).toStdString());
    if (it == pins.end() || !it->is_string())
        return std::nullopt;
    const QSslCertificate c(QByteArray::fromStdString(it->get<std::string>()), QSsl::Pem);
    // Stored text that does not parse as a certificate counts as no pin: the server is then judged
    // Unknown, not Changed.
    return c.isNull() ? std::nullopt : std::optional(c);
}

// What Qt reports for a certificate no authority vouches for; nothing else
// (expiry, a revoked or malformed one) is let through by a pin.
QList<QSslError> expectedFor(const QSslCertificate &pin)
{
    QList<QSslError> out;
    // Qt compares an SSL error by its code and its certificate together. Binding each code to the
    // pin means the same error raised for another certificate does not match.
    for (const auto e : { QSslError::SelfSignedCertificate, QSslError::SelfSignedCertificateInChain,
             QSslError::UnableToGetLocalIssuerCertificate, QSslError::UnableToVerifyFirstCertificate,
             QSslError::CertificateUntrusted, QSslError::HostNameMismatch })
        out << QSslError(e, pin);
    return out;
}

// `picked` must be the full set, not just the new ones: the list is rebuilt from the system's
// authorities each time. Repeated calls therefore add no duplicates, and an empty list takes every
// picked authority out again.
void applyAuthorities(const QList<QSslCertificate> &picked)
{
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> all = systemAuthorities();
    all << picked;
    c.setCaCertificates(all);
    QSslConfiguration::setDefaultConfiguration(c);
}

QList<QSslCertificate> keptAuthorities()
{
    QList<QSslCertificate> out;
    // Entries that are not strings are skipped, and one text may yield several certificates or
    // none.
    for (const Json &pem : kept(kAuthoritiesKey, Json::value_t::array))
        if (pem.is_string())
            out << QSslCertificate::fromData(QByteArray::fromStdString(pem.get<std::string>()), QSsl::Pem);
    return out;
}
} // namespace

QString ServerTrust::fingerprint(const QSslCertificate &certificate)
{
    return certificate.isNull() ? QString() : fingerprintText(certificate.digest(QCryptographicHash::Sha256));
}

// The handler has to decide before it returns, because Qt looks at the ignored errors right after
// the signal. The pin is therefore looked up on each call, which also lets a new pin work on
// managers guarded earlier.
void ServerTrust::guard(QNetworkAccessManager *manager)
{
    QObject::connect(manager, &QNetworkAccessManager::sslErrors, manager,
        [](QNetworkReply *reply, const QList<QSslError> &errors) {
            const QUrl url = reply->url();
            // The reply's TLS configuration may hold no peer certificate at this point; the first
            // error then supplies it.
            QSslCertificate shown = reply->sslConfiguration().peerCertificate();
            if (shown.isNull() && !errors.isEmpty())
                shown = errors.first().certificate();
            const std::optional<QSslCertificate> pin = pinnedFor(url);
            Verdict v;
            v.host = url.host();
            v.port = url.port(443);
            v.certificate = shown;
            v.fingerprint = fingerprint(shown);
            if (pin) {
                const QList<QSslError> expected = expectedFor(*pin);
                reply->ignoreSslErrors(expected);
                // Qt continues only when every reported error is on the ignored list. The same
                // test is made here to learn which way the reply will go, and an accepted one
                // clears the older refusal.
                const bool allExpected = std::all_of(errors.cbegin(), errors.cend(),
                    [&expected](const QSslError &e) { return expected.contains(e); });
                if (allExpected) {
                    refused().remove(keyOf(url));
                    return;
                }
                // The pinned certificate itself can still fail. If it is self-signed and expired,
                // the expiry is not expected, so the standing is Unreachable with both errors in
                // the reason; a different certificate gives Changed.
                v.standing = shown == *pin ? Standing::Unreachable : Standing::Changed;
            } else {
                v.standing = Standing::Unknown;
            }
            QStringList why;
            for (const QSslError &e : errors)
                why << e.errorString();
            v.reason = why.join(QStringLiteral("; "));
            refused().insert(keyOf(url), v);
        });
}

// Does not throw for a failed connection: each outcome is a verdict. One that returns early, or
// gets no answer and no refusal, keeps the default standing Unreachable.
QCoro::Task<ServerTrust::Verdict> ServerTrust::check(QString url)
{
    const QUrl u(url.trimmed());
    Verdict v;
    v.host = u.host();
    v.port = u.port(443);
    if (u.scheme() != QLatin1String("https") || u.host().isEmpty()) {
        v.reason = QStringLiteral("not an https address");
        co_return v;
    }
    std::unique_ptr<QNetworkAccessManager, LaterDeleter> manager(ProxyHttpOverrides::createHttpClient());
    guard(manager.get());
    // An older refusal must go before the request starts, or a plain timeout would be reported
    // below with that earlier verdict.
    refused().remove(keyOf(u));
    // Only the server matters: the path is replaced by the root, with host and port kept.
    QNetworkRequest request(u.resolved(QUrl(QStringLiteral("/"))));
    request.setTransferTimeout(15000);
    ReplyPtr reply(manager->get(request));
    co_await reply.get();
    // Any HTTP status, even 404 or 500, shows that the TLS handshake succeeded, so the certificate
    // can be judged although the reply carries an error.
    const bool answered = reply->error() == QNetworkReply::NoError
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (answered) {
        v.certificate = reply->sslConfiguration().peerCertificate();
        v.fingerprint = fingerprint(v.certificate);
        const std::optional<QSslCertificate> pin = pinnedFor(u);
        v.standing = pin && *pin == v.certificate ? Standing::Pinned : Standing::Trusted;
        co_return v;
    }
    if (const auto r = lastRefused(u))
        co_return *r;
    v.reason = reply->errorString();
    co_return v;
}

// Replaces an earlier pin for the same host and port, and drops the noted refusal, which was
// judged without this pin.
void ServerTrust::pin(const QString &url, const QSslCertificate &certificate)
{
    const QUrl u(url.trimmed());
    Json pins = kept(kPinsKey, Json::value_t::object);
    pins[keyOf(u).toStdString()] = certificate.toPem().toStdString();
    KV::saveSysString(kPinsKey, dumpJsonText(pins));
    refused().remove(keyOf(u));
}

void ServerTrust::forget(const QString &url)
{
    const QUrl u(url.trimmed());
    Json pins = kept(kPinsKey, Json::value_t::object);
    pins.erase(keyOf(u).toStdString());
    KV::saveSysString(kPinsKey, dumpJsonText(pins));
}

std::optional<QSslCertificate> ServerTrust::pinned(const QString &url)
{
    return pinnedFor(QUrl(url.trimmed()));
}

bool ServerTrust::trustFile(const QString &path)
{
    QList<QSslCertificate> found = QSslCertificate::fromPath(path, QSsl::Pem);
    // DER is tried only when reading the file as PEM found nothing.
    if (found.isEmpty())
        found = QSslCertificate::fromPath(path, QSsl::Der);
    found.erase(
        std::remove_if(found.begin(), found.end(), [](const QSslCertificate &c) { return c.isNull(); }),
        found.end());
    if (found.isEmpty())
        return false;
    QList<QSslCertificate> all = keptAuthorities();
    Json pems = kept(kAuthoritiesKey, Json::value_t::array);
    for (const QSslCertificate &c : found) {
        // `all` grows inside the loop, so a certificate repeated in the file is skipped as well as
        // one kept earlier.
        if (all.contains(c))
            continue;
        all << c;
        pems.push_back(c.toPem().toStdString());
    }
    KV::saveSysString(kAuthoritiesKey, dumpJsonText(pems));
    applyAuthorities(all);
    // Earlier refusals were judged without these authorities, so none of them is kept.
    refused().clear();
    return true;
}

// With nothing picked, Qt's default configuration is left untouched.
void ServerTrust::restore()
{
    const QList<QSslCertificate> picked = keptAuthorities();
    if (!picked.isEmpty())
        applyAuthorities(picked);
}

std::optional<ServerTrust::Verdict> ServerTrust::lastRefused(const QUrl &url)
{
    const auto it = refused().constFind(keyOf(url));
    return it == refused().cend() ? std::nullopt : std::optional(*it);
}

void ServerTrust::resetForTest()
{
    refused().clear();
    KV::removeSys(kPinsKey);
    KV::removeSys(kAuthoritiesKey);
    // An empty list puts the system's own authorities back.
    applyAuthorities({});
}
