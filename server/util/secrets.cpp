#include "util/secrets.h"

#include <QCryptographicHash>

#include <algorithm>

#include <sodium.h>

#include <condition_variable>
#include <mutex>

namespace {
// Each Argon2 run takes 64 MiB for its time: 32 at once took the server
// past 1.6 GB. Runs past the bound wait for a turn.
class PasswordTurns {
public:
    void setLimit(int n)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _free += std::max(1, n) - _limit;
        _limit = std::max(1, n);
        _wake.notify_all();
    }
    void take()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _wake.wait(lock, [this] { return _free > 0; });
        --_free;
    }
    void give()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            ++_free;
        }
        _wake.notify_one();
    }

private:
    std::mutex _mutex;
    std::condition_variable _wake;
    int _limit = 2;
    int _free = 2;
};

PasswordTurns &turns()
{
    static PasswordTurns t;
    return t;
}

struct Turn {
    Turn() { turns().take(); }
    ~Turn() { turns().give(); }
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;
};

QString hashUnbounded(const QByteArray &pw)
{
    char out[crypto_pwhash_STRBYTES];
    // Interactive limits: a sign-in stays well under a second on a small machine.
    if (crypto_pwhash_str_alg(out, pw.constData(), size_t(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

// Checked against when there is no stored digest, so a missing account
// takes as long to refuse as a wrong password.
const QByteArray &decoy()
{
    static const QByteArray d = hashUnbounded(Secrets::randomHex(16).toLatin1()).toLatin1();
    return d;
}
} // namespace

void Secrets::setPasswordChecksAtOnce(int n)
{
    turns().setLimit(n);
}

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
    const Turn turn;
    return hashUnbounded(password.toUtf8());
}

bool Secrets::verifyPassword(const QString &stored, const QString &password)
{
    const QByteArray s = stored.isEmpty() ? decoy() : stored.toLatin1();
    const QByteArray pw = password.toUtf8();
    const Turn turn;
    return crypto_pwhash_str_verify(s.constData(), pw.constData(), size_t(pw.size())) == 0
        && !stored.isEmpty();
}

bool Secrets::sameText(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    if (x.size() != y.size())
        return false;
    return sodium_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}
