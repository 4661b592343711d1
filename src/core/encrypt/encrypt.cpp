/*
 * Encrypts and decrypts text with padded AES-256-CTR, and supplies PBKDF2 digests and random
 * bytes, all through OpenSSL. The text functions read key and IV from the settings on each call,
 * convert between UTF-8 and Base64, and leave the bytes to encryptBytes and decryptBytes, which
 * share runCtr. Nothing is kept between calls, and failures are thrown as EncryptError.
 */
#include "core/encrypt/encrypt.h"

#include "common/deploy/deploy_settings.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {
constexpr int kBlock = 16;

QByteArray decodeSetting(const char *key, int expectedLength)
{
    // Strict decoding makes a stray character an error instead of skipping it. The message names
    // the setting but never its value.
    const auto decoded = QByteArray::fromBase64Encoding(
        DeploySettings::value(QString::fromLatin1(key)).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != expectedLength)
        throw EncryptError(std::string("cipher setting has the wrong form: ") + key);
    return decoded.decoded;
}

// Counter mode is symmetric: the same call encrypts and decrypts.
QByteArray runCtr(const QByteArray &input, const QByteArray &key, const QByteArray &iv)
{
    // OpenSSL takes both as bare pointers without a length, so a shorter array would be read past
    // its end.
    if (key.size() != 32 || iv.size() != kBlock)
        throw EncryptError("AES-256-CTR needs a 32-byte key and a 16-byte IV");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(
        EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx
        || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr,
               reinterpret_cast<const unsigned char *>(key.constData()),
               reinterpret_cast<const unsigned char *>(iv.constData()))
            != 1)
        throw EncryptError("cipher set-up failed");
    // One spare block gives the update and final calls room for whatever they write; the array is
    // cut to the real total afterwards.
    QByteArray out(input.size() + kBlock, Qt::Uninitialized);
    int len = 0;
    int total = 0;
    if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len,
            reinterpret_cast<const unsigned char *>(input.constData()), int(input.size()))
        != 1)
        throw EncryptError("cipher update failed");
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + total, &len) != 1)
        throw EncryptError("cipher final failed");
    total += len;
    out.truncate(total);
    return out;
}
} // namespace

QByteArray Encrypt::encryptBytes(const QByteArray &plain, const QByteArray &key, const QByteArray &iv)
{
    // The pad is 1 to 16 bytes, never 0: 20 bytes get 12 more, and 16 bytes get a whole block of
    // 16. The last byte therefore always tells decryptBytes how much to remove.
    const int pad = kBlock - int(plain.size() % kBlock);
    QByteArray padded = plain;
    padded.append(pad, char(pad));
    return runCtr(padded, key, iv);
}

QByteArray Encrypt::decryptBytes(const QByteArray &cipher, const QByteArray &key, const QByteArray &iv)
{
    // The empty case must be refused here as well, because the last byte is read below.
    if (cipher.isEmpty() || cipher.size() % kBlock != 0)
        throw EncryptError("cipher text is not a whole number of blocks");
    QByteArray plain = runCtr(cipher, key, iv);
    // Read as unsigned, since a plain char may be signed and a byte above 127 would turn negative.
    const int pad = static_cast<unsigned char>(plain.back());
    if (pad < 1 || pad > kBlock)
        throw EncryptError("invalid padding");
    // Each pad byte must hold the pad length. For 32 bytes with a pad of 12, indexes 20 to 31 are
    // compared.
    for (int i = int(plain.size()) - pad; i < plain.size(); ++i) {
        if (static_cast<unsigned char>(plain[i]) != pad)
            throw EncryptError("invalid padding");
    }
    plain.chop(pad);
    return plain;
}

QString Encrypt::aesEncrypt(const QString &plain)
{
    const QByteArray key = decodeSetting("aes_key_b64", 32);
    const QByteArray iv = decodeSetting("aes_iv_b64", kBlock);
    return QString::fromLatin1(encryptBytes(plain.toUtf8(), key, iv).toBase64());
}

QString Encrypt::aesDecrypt(const QString &cipherBase64)
{
    const QByteArray key = decodeSetting("aes_key_b64", 32);
    const QByteArray iv = decodeSetting("aes_iv_b64", kBlock);
    const auto decoded
        = QByteArray::fromBase64Encoding(cipherBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw EncryptError("cipher text is not Base64");
    // QString::fromUtf8 replaces malformed sequences instead of failing.
    return QString::fromUtf8(decryptBytes(decoded.decoded, key, iv));
}

QString Encrypt::_generateIV()
{
    return QString::fromLatin1(decodeSetting("aes_iv_b64", kBlock).toBase64());
}

QByteArray Encrypt::pbkdf2Sha256(const QByteArray &secret, const QByteArray &salt, int iterations, int length)
{
    // The same secret gives the same digest only with the same salt, iteration count and length,
    // so a caller that compares digests has to keep all three unchanged.
    QByteArray out(length, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
            reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations,
            EVP_sha256(), length, reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        throw EncryptError("PBKDF2 failed");
    return out;
}

QByteArray Encrypt::randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    // Without this check a failure would hand out the uninitialized buffer as if it were random.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        throw EncryptError("no secure random bytes");
    return out;
}
