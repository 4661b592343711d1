#include "util/secrets.h"

#include <QCryptographicHash>

#include <algorithm>

#include <sodium.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
// Argon2id at 19 MiB and two passes, the floor OWASP gives for it. The
// library's "interactive" 64 MiB took a quarter of a second a check on a
// loaded machine and 64 MiB of memory: a hundred devices signing in queued
// for seconds, two at once held 128 MiB. A guess against a stolen digest is
// cheaper by about as much; the password sent is itself a digest.
constexpr unsigned long long kPasswordPasses = 2;
constexpr size_t kPasswordMemory = size_t(19) * 1024 * 1024;

// The memory of the checks running at once is bounded: 32 at once took
// the server past 1.6 GB. Their number follows the cores too, so checks
// never take the cores the pushes and pulls beside them need (running them
// at a lower priority instead slowed sign-ins on a busy machine and helped
// no push). A check takes a turn per kPasswordMemory its
// digest asks (a digest made with older settings, more); the rest wait.
std::atomic<void (*)()> awayHook { nullptr };
std::atomic<void (*)()> backHook { nullptr };
std::mutex gateMutex;
std::function<void()> gateForTest;

class PasswordTurns {
public:
    void setLimit(int n)
    {
        const int limit = n > 0 ? n : defaultLimit();
        std::lock_guard<std::mutex> lock(_mutex);
        _free += limit - _limit;
        _limit = limit;
        _wake.notify_all();
    }
    // The turns taken, to give back; `waited` when the check had to wait.
    int take(int wanted, bool *waited)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        int n = 0;
        const auto free = [&] {
            n = std::clamp(wanted, 1, _limit);
            return _free >= n;
        };
        *waited = !free();
        if (*waited) {
            ++_waiting;
            // The thread steps aside before it waits, so what it held
            // (a worker's place, a database connection) serves others.
            if (void (*away)() = awayHook.load()) {
                lock.unlock();
                away();
                lock.lock();
            }
            _wake.wait(lock, free);
            --_waiting;
        }
        _free -= n;
        return n;
    }
    int waiting()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _waiting;
    }
    void give(int n)
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _free += n;
        }
        _wake.notify_all();
    }

private:
    static int defaultLimit() { return std::clamp(int(std::thread::hardware_concurrency()) / 4, 1, 4); }

    std::mutex _mutex;
    std::condition_variable _wake;
    int _limit = defaultLimit();
    int _free = _limit;
    int _waiting = 0;
};

PasswordTurns &turns()
{
    static PasswordTurns t;
    return t;
}

// Turns for a digest: its "m=" (KiB) in units of kPasswordMemory.
int turnsFor(const QByteArray &digest)
{
    const qsizetype at = digest.indexOf("$m=");
    if (at < 0)
        return 1;
    const qsizetype end = digest.indexOf(',', at);
    const qint64 kib = digest.mid(at + 3, end < 0 ? -1 : end - at - 3).toLongLong();
    const qint64 unit = qint64(kPasswordMemory / 1024);
    return int(std::clamp<qint64>((kib + unit - 1) / unit, 1, 64));
}

struct Turn {
    explicit Turn(int wanted = 1)
        : taken(turns().take(wanted, &waited))
    {
        std::function<void()> gate;
        {
            std::lock_guard<std::mutex> lock(gateMutex);
            gate = gateForTest;
        }
        if (gate)
            gate();
    }
    ~Turn()
    {
        turns().give(taken);
        if (void (*back)() = backHook.load(); waited && back)
            back();
    }
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;
    bool waited = false;
    const int taken;
};

QString hashUnbounded(const QByteArray &pw)
{
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, pw.constData(), size_t(pw.size()), kPasswordPasses, kPasswordMemory,
            crypto_pwhash_ALG_ARGON2ID13)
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

void Secrets::setPasswordWaitHooks(void (*away)(), void (*back)())
{
    awayHook = away;
    backHook = back;
}

int Secrets::passwordChecksWaiting()
{
    return turns().waiting();
}

void Secrets::setPasswordCheckGateForTest(std::function<void()> gate)
{
    std::lock_guard<std::mutex> lock(gateMutex);
    gateForTest = std::move(gate);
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
    const Turn turn(turnsFor(s));
    return crypto_pwhash_str_verify(s.constData(), pw.constData(), size_t(pw.size())) == 0
        && !stored.isEmpty();
}

bool Secrets::passwordDigestIsOld(const QString &stored)
{
    const QByteArray s = stored.toLatin1();
    return !stored.isEmpty()
        && crypto_pwhash_str_needs_rehash(s.constData(), kPasswordPasses, kPasswordMemory) != 0;
}

bool Secrets::sameText(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    if (x.size() != y.size())
        return false;
    return sodium_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}
