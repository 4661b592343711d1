/*
 * Makes a self-signed server certificate with its private key, suggests the names to put in it and
 * reads the fingerprint of a stored one. make builds and signs everything in memory before it
 * touches a file, then writes the key first and the certificate last, so a failed key write leaves
 * the certificate file as it was. Failures return false with the reason in *error, which must
 * point to a string.
 */
#include "app/certificate.h"

#include "common/deploy/fingerprint.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QSslCertificate>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The free function is part of the type, so the pointers below carry no extra state and release
// their object on every early return.
template<auto F> struct Free {
    template<typename T> void operator()(T *p) const { F(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free<EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Free<X509_free>>;
using Bio = std::unique_ptr<BIO, Free<BIO_free_all>>;
using Ext = std::unique_ptr<X509_EXTENSION, Free<X509_EXTENSION_free>>;

QString opensslError(const char *what)
{
    char buf[256] = {};
    // Takes the oldest error off OpenSSL's queue for this thread, so a second call reports the
    // next one.
    ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLatin1(buf));
}

bool addExtension(X509 *cert, int nid, const QByteArray &value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate stands as both issuer and subject. The "hash" key identifier is computed
    // from the subject's public key, so that key must be set before this is called.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    Ext ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.constData()));
    // X509_add_ext stores a copy, so ext still frees its own object.
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

QByteArray pem(int (*write)(BIO *, void *), void *what)
{
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get(), what) != 1)
        return {};
    char *data = nullptr;
    // The bytes belong to the BIO and go with it, so they are copied out before it is freed.
    const long n = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(n));
}

// The key never exists with wider permissions, not even for a moment.
bool writePrivate(const QString &path, const QByteArray &bytes, QString *error)
{
    // The temporary file sits beside the target, so the rename stays within one directory and
    // replaces an old key in one step.
    const QString tmp = path + QStringLiteral(".new");
    const QByteArray native = QFile::encodeName(tmp);
    ::unlink(native.constData());
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    // fchmod sets the mode whatever the umask took away. A short write counts as a failure, and
    // fsync puts the bytes on disk before the rename gives them the final name.
    const bool ok = ::fchmod(fd, 0600) == 0
        && ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(native.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(native.constData());
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}
} // namespace

bool ServerCertificate::make(
    const QString &certPath, const QString &keyPath, const QStringList &names, QString *error)
{
    if (names.isEmpty()) {
        *error = QStringLiteral("no host name or address for the certificate");
        return false;
    }
    Key key(EVP_EC_gen("P-256"));
    if (!key) {
        *error = opensslError("key");
        return false;
    }
    Cert cert(X509_new());
    unsigned char serial[16];
    if (!cert || RAND_bytes(serial, sizeof serial) != 1) {
        *error = opensslError("certificate");
        return false;
    }
    serial[0] &= 0x7f; // a positive serial
    std::unique_ptr<BIGNUM, Free<BN_free>> bn(BN_bin2bn(serial, sizeof serial, nullptr));
    // X.509 counts versions from zero: 2 means version 3, the one that allows extensions.
    X509_set_version(cert.get(), 2);
    BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert.get()));
    // A day back for machines whose clocks lag; ten years ahead, as nobody
    // renews a household's certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24L * 3600);
    X509_time_adj_ex(X509_getm_notAfter(cert.get()), 3650, 0, nullptr);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *subject = X509_get_subject_name(cert.get());
    // OpenSSL refuses a common name over 64 characters, so a long first name is cut here; the
    // alternative names carry it whole.
    const QByteArray cn = names.first().toUtf8().left(64);
    X509_NAME_add_entry_by_txt(
        subject, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>("dovane-server"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(
        subject, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(cn.constData()), -1, -1, 0);
    // Copies the subject as it stands, so this has to follow the entries above; equal names make
    // the certificate self-issued.
    X509_set_issuer_name(cert.get(), subject);

    // No key usage: one without certificate signing would make the
    // certificate no longer count as issued by itself, and the app could not
    // take it as its own authority.
    QStringList alt;
    for (const QString &n : names) {
        // Only a literal address parses, so "localhost" becomes DNS:localhost. Clients match
        // addresses against IP entries, not DNS ones.
        const QHostAddress a(n);
        alt << (a.isNull() ? QStringLiteral("DNS:") : QStringLiteral("IP:")) + n;
    }
    if (!addExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE")
        || !addExtension(cert.get(), NID_ext_key_usage, "serverAuth")
        || !addExtension(cert.get(), NID_subject_key_identifier, "hash")
        || !addExtension(cert.get(), NID_subject_alt_name, alt.join(QLatin1Char(',')).toUtf8())) {
        *error = opensslError("certificate names");
        return false;
    }
    // The signature covers all fields and extensions, so nothing may change after this.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) {
        *error = opensslError("signing");
        return false;
    }

    // No cipher is given: the PEM holds the key unencrypted, and loading it needs no passphrase.
    const QByteArray keyPem = pem(
        [](BIO *b, void *k) {
            return PEM_write_bio_PrivateKey(
                b, static_cast<EVP_PKEY *>(k), nullptr, nullptr, 0, nullptr, nullptr);
        },
        key.get());
    const QByteArray certPem
        = pem([](BIO *b, void *c) { return PEM_write_bio_X509(b, static_cast<X509 *>(c)); }, cert.get());
    if (keyPem.isEmpty() || certPem.isEmpty()) {
        *error = opensslError("writing");
        return false;
    }
    if (!writePrivate(keyPath, keyPem, error))
        return false;
    QSaveFile out(certPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(certPem) != certPem.size() || !out.commit()) {
        *error = QStringLiteral("cannot write %1").arg(certPath);
        return false;
    }
    return true;
}

QStringList ServerCertificate::defaultNames(const QString &listenAddress)
{
    QStringList names;
    // Keeps the first spelling of a name and its place. The order matters because make takes the
    // first name as the common name.
    const auto add = [&names](const QString &n) {
        if (!n.isEmpty() && !names.contains(n, Qt::CaseInsensitive))
            names << n;
    };
    const QString host = QHostInfo::localHostName();
    add(host);
    // A bare host name such as "pi" also gets "pi.local", the form mDNS answers to; a name with a
    // dot stays as it is.
    if (!host.isEmpty() && !host.contains(QLatin1Char('.')))
        add(host + QStringLiteral(".local"));
    add(QStringLiteral("localhost"));
    const QHostAddress listen(listenAddress);
    // The wildcard addresses mean every interface and are nothing a client connects to by name, so
    // they are left out.
    if (!listen.isNull() && listen != QHostAddress::AnyIPv4 && listen != QHostAddress::AnyIPv6)
        add(listen.toString());
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        // Link-local v6 addresses carry a zone no URL a person types has.
        if (a.protocol() == QAbstractSocket::IPv6Protocol && a.isLinkLocal())
            continue;
        QHostAddress plain(a);
        plain.setScopeId(QString());
        add(plain.toString());
    }
    return names;
}

QString ServerCertificate::fingerprint(const QString &certPath)
{
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(certPath, QSsl::Pem);
    // A file that is missing or holds no PEM certificate gives an empty text; with several, the
    // first one counts.
    if (certs.isEmpty())
        return {};
    return fingerprintText(certs.first().digest(QCryptographicHash::Sha256));
}
