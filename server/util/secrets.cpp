#include "util/secrets.h"

#include <QCryptographicHash>

#include <sodium.h>

bool Secrets::init()
{
    return sodium_init() >= 0;
}

QString Secrets::randomHex(int bytes)
{
    QByteArray buf(bytes, Qt::Uninitialized);
    randombytes_buf(buf.data(), size_t(buf.size()));
    return QString::fromLatin1(buf.toHex());
}

QString Secrets::randomDigits(int digits)
{
    QString out;
    for (int i = 0; i < digits; ++i)
        out += QChar(u'0' + char16_t(randombytes_uniform(10)));
    return out;
}

QString Secrets::digest(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString Secrets::hashPassword(const QString &password)
{
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Interactive limits: a sign-in stays well under a second on a small machine.
    if (crypto_pwhash_str_alg(out, pw.constData(), size_t(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool Secrets::verifyPassword(const QString &stored, const QString &password)
{
    if (stored.isEmpty())
        return false;
    const QByteArray s = stored.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), pw.constData(), size_t(pw.size())) == 0;
}

bool Secrets::sameText(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    if (x.size() != y.size())
        return false;
    return sodium_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}
