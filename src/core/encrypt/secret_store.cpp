/*
 * Seals secret strings with AES-256-GCM under one key held in a process-wide State, and opens them
 * again. open has to finish first: it tries the key file, then the keyring, and at last makes a
 * new key file. Until it succeeds, seal throws, and so does unseal for prefixed values. Values
 * without the prefix go to Encrypt instead, which is how migrateStoredValues reads the earlier
 * form before it stores them sealed.
 */
#include "core/encrypt/secret_store.h"

#include "core/encrypt/encrypt.h"
#include "core/kv/kv.h"

#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <openssl/evp.h>
#include <qt6keychain/keychain.h>

#include <chrono>
#include <memory>

namespace SecretStore {

namespace {
constexpr int kKeyBytes = 32;
// Nonce and tag lengths are part of the stored layout (nonce, cipher text, tag). With other values
// here, unseal would cut existing values at the wrong places.
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
const QString kService = QStringLiteral("Dovane");

// An empty key means the store is not open; isOpen tests nothing but the key's length.
struct State {
    QByteArray key;
    QString source;
};
State &state()
{
    static State s;
    return s;
}

// One entry per data folder, so two installations of one user differ.
QString keyringEntry(const QString &dataDir)
{
    // The cleaned path makes "/a/b/" and "/a/./b" share one entry. Sixteen hex digits are the
    // first 8 bytes of the hash. A data folder that is moved gets another name, and so no longer
    // finds its old entry.
    return QStringLiteral("settings-key-")
        + QString::fromLatin1(
            QCryptographicHash::hash(QDir::cleanPath(dataDir).toUtf8(), QCryptographicHash::Sha256)
                .toHex()
                .left(16));
}

// A folder needs the execute right to be entered, which the key file does not.
const QFileDevice::Permissions kOwnerOnlyDir
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
const QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::optional<QByteArray> readKeyFile(const QString &path)
{
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A key of the wrong length is treated like a missing file. makeKeyFile will not overwrite
    // that file, so open can then succeed only through the keyring.
    const QByteArray key = QByteArray::fromBase64(f.readAll().trimmed());
    if (key.size() != kKeyBytes)
        return std::nullopt;
    // Narrowed again should anyone have widened it.
    QFile::setPermissions(path, kOwnerOnlyFile);
    return key;
}

std::optional<QByteArray> makeKeyFile(const QString &path)
{
    const QString dir = QFileInfo(path).absolutePath();
    // For the path from keyFilePath this narrows the "keys" subfolder, not the data folder itself.
    if (!QDir().mkpath(dir) || !QFile::setPermissions(dir, kOwnerOnlyDir))
        return std::nullopt;
    QFile f(path);
    // NewOnly fails when the file exists, so a key that is already there is never replaced.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::nullopt;
    // Only this user's before the key goes in.
    if (!f.setPermissions(kOwnerOnlyFile)) {
        f.close();
        f.remove();
        return std::nullopt;
    }
    const QByteArray key = Encrypt::randomBytes(kKeyBytes);
    // The flush brings out errors of buffered writing before the key is used. On failure the file
    // is removed, because a partial one would make NewOnly refuse the next attempt.
    if (f.write(key.toBase64()) < 0 || !f.flush()) {
        f.close();
        f.remove();
        return std::nullopt;
    }
    f.close();
    return key;
}

// Only Missing allows open to create a keyring entry. Unavailable must stay distinct, or a keyring
// that is merely slow or locked could have its existing key overwritten.
enum class KeyringAnswer { Found, Missing, Unavailable };

// Jobs answer through D-Bus; one that never answers counts as no keyring.
constexpr std::chrono::milliseconds kKeyringWait { 5000 };

QCoro::Task<std::pair<KeyringAnswer, QByteArray>> readKeyring(QString entry)
{
    auto *job = new QKeychain::ReadPasswordJob(kService);
    job->setAutoDelete(true);
    job->setKey(entry);
    // The job deletes itself once it is done, so it is watched through a QPointer and not used
    // after the wait unless still there.
    QPointer<QKeychain::ReadPasswordJob> held = job;
    // The wait is set up before the job starts, so that an early finished signal is not missed. An
    // empty result means the time ran out.
    auto done = qCoro(job, &QKeychain::Job::finished, kKeyringWait);
    job->start();
    const auto finished = co_await std::move(done);
    if (!finished || !held)
        co_return std::pair { KeyringAnswer::Unavailable, QByteArray() };
    if (held->error() == QKeychain::EntryNotFound)
        co_return std::pair { KeyringAnswer::Missing, QByteArray() };
    if (held->error() != QKeychain::NoError)
        co_return std::pair { KeyringAnswer::Unavailable, QByteArray() };
    const QByteArray key = QByteArray::fromBase64(held->binaryData());
    // An entry of unexpected size is reported as Unavailable rather than Missing, which keeps open
    // from writing over it.
    if (key.size() != kKeyBytes)
        co_return std::pair { KeyringAnswer::Unavailable, QByteArray() };
    co_return std::pair { KeyringAnswer::Found, key };
}

QCoro::Task<bool> writeKeyring(QString entry, QByteArray key)
{
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setAutoDelete(true);
    job->setKey(entry);
    job->setBinaryData(key.toBase64());
    QPointer<QKeychain::WritePasswordJob> held = job;
    auto done = qCoro(job, &QKeychain::Job::finished, kKeyringWait);
    job->start();
    const auto finished = co_await std::move(done);
    co_return finished &&held && held->error() == QKeychain::NoError;
}

// Runs AES-256-GCM in both directions. When sealing, `tag` is filled in; when opening, it must
// already hold the 16 bytes stored with the value.
QByteArray gcm(
    bool sealing, const QByteArray &key, const QByteArray &nonce, const QByteArray &in, QByteArray *tag)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(
        EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx)
        throw EncryptError("no cipher context");
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *n = reinterpret_cast<const unsigned char *>(nonce.constData());
    const int ok = sealing ? EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr)
                           : EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    // The order matters: first the cipher, then the nonce length, and only then key and nonce,
    // because OpenSSL must know how many nonce bytes to read.
    if (ok != 1 || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1)
        throw EncryptError("cipher set-up failed");
    if ((sealing ? EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k, n)
                 : EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, k, n))
        != 1)
        throw EncryptError("cipher set-up failed");
    QByteArray out(in.size() + kTagBytes, Qt::Uninitialized);
    int len = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    const auto *i = reinterpret_cast<const unsigned char *>(in.constData());
    if ((sealing ? EVP_EncryptUpdate(ctx.get(), o, &len, i, int(in.size()))
                 : EVP_DecryptUpdate(ctx.get(), o, &len, i, int(in.size())))
        != 1)
        throw EncryptError("cipher failed");
    int total = len;
    if (sealing) {
        if (EVP_EncryptFinal_ex(ctx.get(), o + total, &len) != 1)
            throw EncryptError("cipher failed");
        total += len;
        tag->resize(kTagBytes);
        if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag->data()) != 1)
            throw EncryptError("cipher failed");
    } else {
        // The expected tag has to be set before the final call, which does the comparison. With a
        // wrong key or changed bytes it fails, and the text decrypted so far is dropped with the
        // exception.
        if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag->data()) != 1
            || EVP_DecryptFinal_ex(ctx.get(), o + total, &len) != 1)
            throw EncryptError("a sealed value does not open");
        total += len;
    }
    out.resize(total);
    return out;
}

// The settings that hold secrets.
bool isSecretKey(const QString &key)
{
    // migrateStoredValues converts only settings matched here, so another secret setting has to be
    // added to this list to be moved.
    return key == QLatin1String("u_account_datav2") || key.startsWith(QLatin1String("u_actok2_"))
        || key == QLatin1String("qiniu_upload_token_1");
}
} // namespace

QString keyFilePath(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("keys/install.key"));
}

QCoro::Task<bool> open(QString dataDir, bool useKeyring)
{
    State &s = state();
    const QString file = keyFilePath(dataDir);
    // A key once kept in the file stays there: values sealed with it must
    // still open when a keyring turns up later.
    if (const auto key = readKeyFile(file)) {
        s = State { *key, QStringLiteral("file") };
        co_return true;
    }
    // The variable counts only when it is not empty; any text in it, even "0", turns the keyring
    // off.
    if (useKeyring && qEnvironmentVariableIsEmpty("DOVANE_NO_KEYRING")) {
        const QString entry = keyringEntry(dataDir);
        auto read = readKeyring(entry);
        const auto [answer, key] = co_await std::move(read);
        if (answer == KeyringAnswer::Found) {
            s = State { key, QStringLiteral("keyring") };
            co_return true;
        }
        if (answer == KeyringAnswer::Missing) {
            // The new key is adopted only after the keyring confirms the write. Otherwise values
            // could be sealed with a key that is gone at the next start.
            const QByteArray fresh = Encrypt::randomBytes(kKeyBytes);
            auto write = writeKeyring(entry, fresh);
            if (co_await std::move(write)) {
                s = State { fresh, QStringLiteral("keyring") };
                co_return true;
            }
        }
        qInfo("no usable keyring: the settings key is kept in a private file");
    }
    if (const auto key = makeKeyFile(file)) {
        s = State { *key, QStringLiteral("file") };
        co_return true;
    }
    qWarning("the settings key could not be made");
    // Clears any key from an earlier open too, so a failed call always leaves the store closed.
    s = State {};
    co_return false;
}

bool isOpen()
{
    return state().key.size() == kKeyBytes;
}

QString keySource()
{
    return state().source;
}

QString seal(const QString &plain)
{
    if (!isOpen())
        throw EncryptError("the secret store is not open");
    // GCM must not reuse a nonce under the same key. A new one each time also means that sealing
    // the same text twice gives different results.
    const QByteArray nonce = Encrypt::randomBytes(kNonceBytes);
    QByteArray tag;
    const QByteArray cipher = gcm(true, state().key, nonce, plain.toUtf8(), &tag);
    // Five bytes of text become 12 + 5 + 16 = 33 bytes, or 44 Base64 characters after the prefix.
    return kSealedPrefix + QString::fromLatin1((nonce + cipher + tag).toBase64());
}

QString unseal(const QString &stored)
{
    // The earlier form needs only the deployment settings, so it can be read while the store is
    // closed.
    if (!stored.startsWith(kSealedPrefix))
        return Encrypt::aesDecrypt(stored);
    if (!isOpen())
        throw EncryptError("the secret store is not open");
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(kSealedPrefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // 28 bytes is the smallest valid size: a nonce and a tag around an empty text.
    if (!decoded || decoded.decoded.size() < kNonceBytes + kTagBytes)
        throw EncryptError("a sealed value does not open");
    const QByteArray &all = decoded.decoded;
    QByteArray tag = all.right(kTagBytes);
    // Of 33 bytes, the first 12 are the nonce, the next 5 the cipher text and the last 16 the tag.
    return QString::fromUtf8(gcm(false, state().key, all.left(kNonceBytes),
        all.mid(kNonceBytes, all.size() - kNonceBytes - kTagBytes), &tag));
}

int migrateStoredValues()
{
    if (!isOpen())
        return 0;
    int moved = 0;
    for (const QString &key : KV::sysKeys()) {
        if (!isSecretKey(key))
            continue;
        const std::optional<QString> raw = KV::getSysString(key, std::nullopt, false);
        // Values already sealed are passed over, so a repeated run does not seal them twice.
        if (!raw || raw->isEmpty() || raw->startsWith(kSealedPrefix))
            continue;
        try {
            // Decrypting and sealing both come before the save, so if either throws, the old value
            // stays stored and the loop goes on with the next key.
            KV::saveSysString(key, seal(Encrypt::aesDecrypt(*raw)), false);
            ++moved;
        } catch (const std::exception &) {
            qWarning("a stored secret could not be sealed again");
        }
    }
    if (moved > 0)
        KV::flush();
    return moved;
}

void closeForTest()
{
    state() = State {};
}

} // namespace SecretStore
