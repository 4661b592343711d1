// Secrets in the settings file are sealed with this installation's own key,
// which lives outside that file; nothing the program ships opens them.
#include "core/encrypt/secret_store.h"

#include "core/encrypt/encrypt.h"
#include "support/shipped_startup_fixture.h"

#include <QFile>
#include <QFileInfo>

namespace {

class SecretStoreTest : public ShippedStartupFixture {
protected:
    QString settingsFile() const { return dir.filePath(QStringLiteral("settings.json")); }
    QByteArray settingsText() const
    {
        QFile f(settingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // What the settings file holds for `key`, as stored.
    QString stored(const QString &key) const
    {
        const Json root = parseJsonOrDiscarded(settingsText());
        return root.is_object() && root.contains(toStd(key)) ? fromStd(root[toStd(key)].get<std::string>())
                                                             : QString();
    }
    // Everything the binary itself could try on a stored value.
    static bool opensWithWhatTheBinaryHolds(const QString &value, const QString &secret)
    {
        for (const QString &candidate : { value, value.mid(SecretStore::kSealedPrefix.size()) }) {
            try {
                if (Encrypt::aesDecrypt(candidate).contains(secret))
                    return true;
            } catch (const std::exception &) {
            }
        }
        return false;
    }
    // A new process on the same folder.
    void restart()
    {
        SecretStore::closeForTest();
        KV::resetForTest(settingsFile());
        startShipped();
    }
};

} // namespace

TEST_F(SecretStoreTest, TheTokenIsNotReadableFromTheSettingsFileWithAnythingTheBinaryHolds)
{
    const QString tokenKey = AccountManager::kTokenPrefix + QStringLiteral("u9");
    // An earlier version's file: the token under the shipped key.
    KV::setCipher([](const QString &t) { return Encrypt::aesEncrypt(t); },
        [](const QString &t) { return Encrypt::aesDecrypt(t); });
    KV::init();
    KV::saveSysString(tokenKey, QStringLiteral("old-secret-token"), true);
    ASSERT_TRUE(KV::flush());
    ASSERT_TRUE(opensWithWhatTheBinaryHolds(stored(tokenKey), QStringLiteral("old-secret")));
    KV::resetForTest(settingsFile());

    startShipped();
    EXPECT_EQ(KV::getSysString(tokenKey, std::nullopt, true), QStringLiteral("old-secret-token"));
    ASSERT_TRUE(KV::flush());
    EXPECT_TRUE(stored(tokenKey).startsWith(SecretStore::kSealedPrefix)) << "sealed again, once";
    EXPECT_FALSE(opensWithWhatTheBinaryHolds(stored(tokenKey), QStringLiteral("old-secret")));

    KV::saveSysString(tokenKey, QStringLiteral("new-secret-token"), true);
    ASSERT_TRUE(KV::flush());
    EXPECT_FALSE(settingsText().contains("secret-token"));
    EXPECT_FALSE(opensWithWhatTheBinaryHolds(stored(tokenKey), QStringLiteral("new-secret")));
    const QString first = stored(tokenKey);
    KV::saveSysString(tokenKey, QStringLiteral("new-secret-token"), true);
    ASSERT_TRUE(KV::flush());
    EXPECT_NE(stored(tokenKey), first) << "a fresh nonce for every value";

    // No keyring here: the key is in a file of this user's alone, beside the
    // data and not in the settings file.
    EXPECT_EQ(SecretStore::keySource(), QStringLiteral("file"));
    const QFileInfo key(SecretStore::keyFilePath(dir.path()));
    ASSERT_TRUE(key.exists());
    const QFile::Permissions ownerGroupOther(0x7077);
    EXPECT_EQ(key.permissions() & ownerGroupOther, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QFileInfo(key.absolutePath()).permissions() & ownerGroupOther,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    restart();
    EXPECT_EQ(KV::getSysString(tokenKey, std::nullopt, true), QStringLiteral("new-secret-token"))
        << "the next start opens it again";
}

// A changed byte does not open to something else: the value is refused.
TEST_F(SecretStoreTest, ATamperedValueDoesNotOpen)
{
    ASSERT_TRUE(awaitTask(SecretStore::open(dir.path(), false)));
    QString sealed = SecretStore::seal(QStringLiteral("secret"));
    EXPECT_EQ(SecretStore::unseal(sealed), QStringLiteral("secret"));
    sealed[sealed.size() - 6] = sealed[sealed.size() - 6] == u'A' ? u'B' : u'A';
    EXPECT_THROW(SecretStore::unseal(sealed), EncryptError);
}
