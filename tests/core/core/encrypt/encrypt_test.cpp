/*
 * Checks AES-256 in counter mode at two levels: encryptBytes() and decryptBytes() with a given key
 * and counter, and aesEncrypt() and aesDecrypt(), which work on text, carry the cipher as Base64
 * and take key and IV from the deployment settings. The byte level is compared with published
 * vectors and with a block computed directly by OpenSSL. The text level is tied to it by
 * overriding the settings, which the fixture resets after each test.
 */
#include "core/encrypt/encrypt.h"

#include "common/deploy/deploy_settings.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// NIST SP 800-38A, F.5.5 CTR-AES256.Encrypt.
const QByteArray kNistKey = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const QByteArray kNistCounter = hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
const QByteArray kNistPlain = hex("6bc1bee22e409f96e93d7e117393172a"
                                  "ae2d8a571e03ac9c9eb76fac45af8e51");
const QByteArray kNistCipher = hex("601ec313775789a5b7a7f504bbf3d228"
                                   "f443e3ca4d62b59aca84e990cacaf5c5");

// Encrypts a single block with plain AES, which is the keystream counter mode derives from that
// counter value. A test can so work out the expected bytes without Encrypt. The key must have 32
// bytes and the block 16.
QByteArray aesEcbBlock(const QByteArray &key, const QByteArray &block)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(
        ctx, EVP_aes_256_ecb(), nullptr, reinterpret_cast<const unsigned char *>(key.constData()), nullptr);
    // Without padding nothing is held back for a final call, so the one update below gives the
    // complete block.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    // OpenSSL may write up to one block less a byte beyond the input length, hence room for 32
    // bytes.
    QByteArray out(32, 0);
    int len = 0;
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &len,
        reinterpret_cast<const unsigned char *>(block.constData()), int(block.size()));
    EVP_CIPHER_CTX_free(ctx);
    return out.left(16);
}

class EncryptTest : public ::testing::Test {
protected:
    void TearDown() override { DeploySettings::resetForTest(); }
};
} // namespace

TEST_F(EncryptTest, CounterModeMatchesTheStandardVectorsAndPadsAFullBlock)
{
    const QByteArray cipher = Encrypt::encryptBytes(kNistPlain, kNistKey, kNistCounter);
    // Two data blocks plus one whole block of padding.
    ASSERT_EQ(cipher.size(), 48);
    // The published vector has no padding, so only the first 32 bytes can be compared; the
    // decryption below covers the padded rest.
    EXPECT_EQ(cipher.left(32).toHex(), kNistCipher.toHex());
    EXPECT_EQ(Encrypt::decryptBytes(cipher, kNistKey, kNistCounter), kNistPlain);
}

TEST_F(EncryptTest, CounterCarriesAcrossTheWhole128BitBlock)
{
    // From ff..ff the next counter block is 00..00 (one big-endian integer).
    const QByteArray iv(16, char(0xff));
    // Exactly one block, so the second cipher block holds nothing but padding: 16 bytes of 0x10.
    const QByteArray plain(16, 'a');
    const QByteArray cipher = Encrypt::encryptBytes(plain, kNistKey, iv);
    ASSERT_EQ(cipher.size(), 32);
    // A carry that stopped at the low 32 or 64 bits would leave ff bytes at the front of the
    // counter and give another keystream.
    QByteArray keystream2 = aesEcbBlock(kNistKey, QByteArray(16, 0));
    QByteArray expected2(16, 0);
    for (int i = 0; i < 16; ++i)
        expected2[i] = char(keystream2[i] ^ 0x10);
    EXPECT_EQ(cipher.mid(16).toHex(), expected2.toHex());
}

TEST_F(EncryptTest, RoundTripsTextsAndKeepsTheBlockLengths)
{
    struct Case {
        QString plain;
        int base64Length;
    };
    // The cipher has (n / 16 + 1) * 16 bytes for n bytes of text, and Base64 makes 4 characters of
    // every 3 bytes begun. The last text has 45 bytes, which gives 48 and then 64 characters.
    const Case cases[] = {
        { QString(), 24 }, // one block of padding
        { QStringLiteral("0123456789abcdef"), 44 }, // 16 bytes give 32
        { QStringLiteral("记账 1234 ✓"), 24 }, // 15 UTF-8 bytes
        { QStringLiteral("u_actok2_token-value-with-more-than-one-block"), 64 },
    };
    for (const Case &c : cases) {
        const QString cipher = Encrypt::aesEncrypt(c.plain);
        EXPECT_EQ(cipher.size(), c.base64Length) << c.plain.toStdString();
        EXPECT_EQ(Encrypt::aesDecrypt(cipher), c.plain);
        EXPECT_EQ(Encrypt::aesEncrypt(c.plain), cipher) << "fixed key and IV give the same cipher text";
    }
}

TEST_F(EncryptTest, UsesTheDeploymentKeyAndIv)
{
    const QString before = Encrypt::aesEncrypt(QStringLiteral("1234"));
    DeploySettings::overrideForTest(QStringLiteral("aes_key_b64"), QString::fromLatin1(kNistKey.toBase64()));
    DeploySettings::overrideForTest(
        QStringLiteral("aes_iv_b64"), QString::fromLatin1(kNistCounter.toBase64()));
    const QString after = Encrypt::aesEncrypt(QStringLiteral("1234"));
    // The first call has already used the old settings, so a key kept from first use would fail
    // here.
    EXPECT_NE(before, after);
    EXPECT_EQ(after.toLatin1(), Encrypt::encryptBytes("1234", kNistKey, kNistCounter).toBase64());
    // Despite its name the method returns the configured IV, not a new one.
    EXPECT_EQ(Encrypt::_generateIV(), QString::fromLatin1(kNistCounter.toBase64()));
}

TEST_F(EncryptTest, RejectsCipherTextsThatAreNotOurs)
{
    const QString good = Encrypt::aesEncrypt(QStringLiteral("pin"));
    // A wrong last byte breaks the padding (counter mode flips exactly that byte).
    QByteArray tampered = QByteArray::fromBase64(good.toLatin1());
    // "pin" is padded with 13 bytes of 0x0d. The last one now decrypts to 0x0d ^ 0x7f = 114, more
    // than the block size of 16, so it cannot be a padding length.
    tampered[tampered.size() - 1] = char(tampered.back() ^ 0x7f);
    const QString cases[] = {
        QStringLiteral("not base64 !!"), QString(),
        QString::fromLatin1(QByteArray("short").toBase64()), // not a whole block
        QString::fromLatin1(tampered.toBase64()),
        QStringLiteral("1234"), // a code stored in plain form by older versions
    };
    for (const QString &c : cases)
        EXPECT_THROW(Encrypt::aesDecrypt(c), EncryptError) << c.toStdString();
}

TEST_F(EncryptTest, MalformedUtf8IsReplacedNotRejected)
{
    const QByteArray key
        = QByteArray::fromBase64(DeploySettings::value(QStringLiteral("aes_key_b64")).toLatin1());
    const QByteArray iv
        = QByteArray::fromBase64(DeploySettings::value(QStringLiteral("aes_iv_b64")).toLatin1());
    // Goes through the byte level because a QString cannot carry the lone 0xff byte into
    // aesEncrypt(). The key and IV must be those of the settings, or aesDecrypt() could not open
    // the result.
    const QByteArray cipher = Encrypt::encryptBytes(QByteArray("ok\xff"), key, iv);
    EXPECT_EQ(
        Encrypt::aesDecrypt(QString::fromLatin1(cipher.toBase64())), QStringLiteral("ok") + QChar(0xfffd));
}
