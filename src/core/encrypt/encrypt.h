#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// Raised when a cipher text is not Base64 or its padding does not check out.
class EncryptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The cipher of the settings store's encrypted values: AES-256 in counter
// mode with PKCS#7 padding, one key and one IV for the whole application so
// every version reads what any other wrote. Key and IV are deployment
// settings ("aes_key_b64", "aes_iv_b64"); they are never logged.
class Encrypt {
public:
    static QString aesEncrypt(const QString &plain);
    // Throws EncryptError on bad Base64 or bad padding.
    static QString aesDecrypt(const QString &cipherBase64);
    // The fixed IV as Base64 (it generates nothing).
    static QString _generateIV();

    // PBKDF2 with HMAC-SHA-256: a slow, salted digest of a short secret.
    static QByteArray pbkdf2Sha256(
        const QByteArray &secret, const QByteArray &salt, int iterations, int length);
    // Bytes from the system's secure random source.
    static QByteArray randomBytes(int count);

    // Byte-level forms, for callers that hold their own key and IV.
    static QByteArray encryptBytes(const QByteArray &plain, const QByteArray &key, const QByteArray &iv);
    static QByteArray decryptBytes(const QByteArray &cipher, const QByteArray &key, const QByteArray &iv);
};
