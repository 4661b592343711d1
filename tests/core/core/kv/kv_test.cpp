/*
 * Exercises the KV store through its typed system and user accessors, against a settings file in a
 * temporary directory. Each KVTest case starts from a reset to that path, cleared hooks and init,
 * so entries of one case do not reach the next. Saved values can be read at once from memory but
 * reach the file later, or on flush, so cases that look at the file flush or pump events first.
 * The closing KVKeysTest case checks only how a key's text is built.
 */
#include "common/json/json.h"
#include "core/kv/kv.h"
#include "core/kv/kv_keys.h"
#include "support/await.h"
#include "support/session_reset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A reversible stand-in cipher: tests only need a value that differs from
// the plain text and a decryption that refuses what it did not produce.
QString fakeEncrypt(const QString &plain)
{
    return QStringLiteral("enc:") + QString(plain.toUtf8().toBase64());
}
QString fakeDecrypt(const QString &cipher)
{
    if (!cipher.startsWith(QStringLiteral("enc:")))
        throw std::runtime_error("not a cipher text");
    // Skips the four characters of "enc:". The rest is base64 of UTF-8 bytes, so text outside
    // ASCII survives the round trip too.
    return QString::fromUtf8(QByteArray::fromBase64(cipher.mid(4).toUtf8()));
}

class KVTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("settings.json"));
        // The path has to be set before init, which reads the file there. The directory is new, so
        // there is no file and the store starts empty.
        KV::resetForTest(path);
        KV::clearHooksForTest();
        KV::init();
    }
    void TearDown() override
    {
        // Runs while the temporary directory still exists, because the fixture's members are
        // destroyed only after TearDown.
        KV::resetForTest();
        KV::clearHooksForTest();
    }
    // Simulates a restart: memory is dropped and the file read again.
    void reload()
    {
        // Pending writes may still be only in memory, so the flush has to come before the reset
        // drops them. A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(KV::flush());
        KV::resetForTest(path);
        KV::init();
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(KVTest, BoolReadsTrueOnlyForStoredOneAndDefaultOnlyWhenAbsent)
{
    struct Case {
        const char *name;
        // nullopt means that nothing is saved, so the row reads an absent key.
        std::optional<qint64> stored;
        std::optional<bool> def;
        bool expected;
    };
    const Case cases[] = {
        { "absent, no default", std::nullopt, std::nullopt, false },
        { "absent, default false", std::nullopt, false, false },
        { "absent, default true", std::nullopt, true, true },
        { "stored 1", 1, std::nullopt, true },
        { "stored 0 beats default true", 0, true, false },
        { "stored 2 is not true", 2, std::nullopt, false },
        { "stored 2 with default true", 2, true, false },
        { "stored -1", -1, true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one key. Without the removal, an absent row placed after a stored one
        // would read the old value.
        KV::removeSys(QStringLiteral("flag"));
        if (c.stored)
            KV::saveSysInt(QStringLiteral("flag"), *c.stored);
        EXPECT_EQ(KV::getSysBool(QStringLiteral("flag"), c.def), c.expected);
        // Nobody is signed in, so the user key is the bare key and both getters read the same
        // entry. value_or(false) matches the false that an absent key gives without a default.
        EXPECT_EQ(KV::getUserBool(QStringLiteral("flag"), c.def.value_or(false)), c.expected);
    }
}

TEST_F(KVTest, SavedBoolIsStoredAsIntegerOneOrZero)
{
    KV::saveSysBool(QStringLiteral("on"), true);
    KV::saveSysBool(QStringLiteral("off"), false);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("on")), 1);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("off")), 0);
    // With true as the default, a missing key would read as true, so false shows that a 0 was
    // really stored.
    EXPECT_FALSE(KV::getSysBool(QStringLiteral("off"), true));
}

TEST_F(KVTest, UserKeysFollowTheSignedInUser)
{
    KV::saveUserInt(QStringLiteral("week"), 6);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("week")), 6) << "signed out, user keys are the bare keys";

    // From here user keys carry the prefix "u42_". The bare "week" is not a fallback, so the
    // user's value is absent until it is saved.
    useSessionUser(QStringLiteral("u42"));
    EXPECT_EQ(KV::getUserInt(QStringLiteral("week")), std::nullopt);
    EXPECT_EQ(KV::getUserInt(QStringLiteral("week"), 1), 1);
    KV::saveUserInt(QStringLiteral("week"), 7);
    KV::saveUserString(QStringLiteral("weekstart"), QStringLiteral("sun"));
    KV::saveUserBool(QStringLiteral("tagon"), true);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("u42_week")), 7);
    EXPECT_EQ(KV::getSysString(QStringLiteral("u42_weekstart")), QStringLiteral("sun"));
    EXPECT_TRUE(KV::containsUserKey(QStringLiteral("tagon")));
    EXPECT_TRUE(KV::containsKey(QStringLiteral("u42_tagon")));
    EXPECT_EQ(KV::getSysInt(QStringLiteral("week")), 6) << "the system entry is untouched";

    KV::removeUser(QStringLiteral("week"));
    EXPECT_FALSE(KV::containsKey(QStringLiteral("u42_week")));
    EXPECT_TRUE(KV::containsKey(QStringLiteral("week")));

    // An empty user id means signed out: the prefix goes and the bare "week", still 6, is read
    // again.
    useSessionUser(QString());
    EXPECT_EQ(KV::getUserInt(QStringLiteral("week")), 6);
}

TEST_F(KVTest, StringAbsentValueRemovesAndDefaultsApply)
{
    KV::saveSysString(QStringLiteral("name"), QStringLiteral("张三"));
    EXPECT_EQ(KV::getSysString(QStringLiteral("name"), QStringLiteral("x")), QStringLiteral("张三"));
    KV::saveSysString(QStringLiteral("name"), std::nullopt);
    EXPECT_FALSE(KV::containsKey(QStringLiteral("name")));
    EXPECT_EQ(KV::getSysString(QStringLiteral("name"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(KV::getSysString(QStringLiteral("name")), std::nullopt);
    // Even a null QString is stored as a present value; only std::nullopt removes the key.
    KV::saveSysString(QStringLiteral("empty"), QString());
    EXPECT_EQ(KV::getSysString(QStringLiteral("empty"), QStringLiteral("x")), QString())
        << "empty is a value";
}

TEST_F(KVTest, EncryptedStringsAreStoredAsCipherTextOnly)
{
    int decrypts = 0;
    // The lambda holds the counter by reference, so this cipher must not be called after the test
    // body has returned.
    KV::setCipher(fakeEncrypt, [&decrypts](const QString &c) {
        ++decrypts;
        return fakeDecrypt(c);
    });

    EXPECT_EQ(KV::getSysString(QStringLiteral("tok"), QStringLiteral("def"), true), QStringLiteral("def"));
    EXPECT_EQ(decrypts, 0) << "an absent key decrypts nothing";

    KV::saveSysString(QStringLiteral("tok"), QStringLiteral("secret"), true);
    EXPECT_EQ(KV::getSysString(QStringLiteral("tok"), std::nullopt, true), QStringLiteral("secret"));
    // Without the decrypt flag the read shows the stored form, "enc:c2VjcmV0".
    EXPECT_EQ(KV::getSysString(QStringLiteral("tok")), fakeEncrypt(QStringLiteral("secret")));
    EXPECT_EQ(KV::getUserString(QStringLiteral("tok")), fakeEncrypt(QStringLiteral("secret")))
        << "user strings are never decrypted";

    reload();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("secret"));

    KV::saveSysString(QStringLiteral("plain"), QStringLiteral("p"));
    // The stored "p" lacks the "enc:" prefix, and the cipher's own exception passes through the
    // getter unchanged.
    EXPECT_THROW(KV::getSysString(QStringLiteral("plain"), std::nullopt, true), std::runtime_error);
}

TEST_F(KVTest, EncryptionWithoutCipherRefusesInsteadOfStoringPlainText)
{
    EXPECT_THROW(KV::saveSysString(QStringLiteral("tok"), QStringLiteral("secret"), true), std::logic_error);
    // The refusal has to come before anything is stored, or a failed save would leave an entry
    // behind.
    EXPECT_FALSE(KV::containsKey(QStringLiteral("tok")));
    KV::saveSysString(QStringLiteral("tok"), QStringLiteral("x"));
    EXPECT_THROW(KV::getSysString(QStringLiteral("tok"), std::nullopt, true), std::logic_error);
}

TEST_F(KVTest, ReadingAnotherKindRaises)
{
    KV::saveSysString(QStringLiteral("s"), QStringLiteral("1"));
    KV::saveSysInt(QStringLiteral("i"), 1);
    KV::saveSysDouble(QStringLiteral("d"), 1.0);
    EXPECT_THROW(KV::getSysInt(QStringLiteral("s")), KVTypeError);
    EXPECT_THROW(KV::getSysBool(QStringLiteral("s")), KVTypeError);
    EXPECT_THROW(KV::getSysString(QStringLiteral("i")), KVTypeError);
    // Not even an integer is widened to a double: 1 and 1.0 are different kinds.
    EXPECT_THROW(KV::getSysDouble(QStringLiteral("i")), KVTypeError);
    EXPECT_THROW(KV::getSysInt(QStringLiteral("d")), KVTypeError);
}

TEST_F(KVTest, FileKeepsEveryKindAcrossARestart)
{
    KV::saveSysInt(QStringLiteral("int"), 2);
    KV::saveSysInt(QStringLiteral("big"), 1765432109876543210LL);
    // Has to be written with its decimal part, since a plain 2 in the file would come back as an
    // integer.
    KV::saveSysDouble(QStringLiteral("whole"), 2.0);
    KV::saveSysDouble(QStringLiteral("frac"), 0.1);
    // JSON has no number for infinity, so this checks that the file form still comes back as a
    // double.
    KV::saveSysDouble(QStringLiteral("inf"), std::numeric_limits<double>::infinity());
    KV::saveSysString(QStringLiteral("numtext"), QStringLiteral("3"));
    KV::saveSysString(QStringLiteral("zh"), QStringLiteral("默认账本"));
    reload();
    EXPECT_EQ(KV::getSysInt(QStringLiteral("int")), 2);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("big")), 1765432109876543210LL);
    EXPECT_EQ(KV::getSysDouble(QStringLiteral("whole")), 2.0);
    EXPECT_THROW(KV::getSysInt(QStringLiteral("whole")), KVTypeError) << "a whole double stays a double";
    EXPECT_EQ(KV::getSysDouble(QStringLiteral("frac")), 0.1);
    EXPECT_EQ(KV::getSysDouble(QStringLiteral("inf")), std::numeric_limits<double>::infinity());
    EXPECT_EQ(KV::getSysString(QStringLiteral("numtext")), QStringLiteral("3"));
    EXPECT_EQ(KV::getSysString(QStringLiteral("zh")), QStringLiteral("默认账本"));
}

TEST_F(KVTest, WritesAreVisibleAtOnceAndReachTheFileCoalesced)
{
    for (int w = 0; w < 50; ++w)
        KV::saveSysInt(QStringLiteral("window_last_w"), 1000 + w);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("window_last_w")), 1049);
    // No events have been processed since the first save, so a delayed write has had no chance to
    // run.
    EXPECT_FALSE(QFile::exists(path)) << "a burst of writes is not written one by one";

    // There is no flush here: the file has to come from the store's own delayed write, which needs
    // events to be processed.
    pumpEvents(800);
    ASSERT_TRUE(QFile::exists(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Json root = parseJsonOrDiscarded(file.readAll());
    EXPECT_EQ(root["window_last_w"], 1049);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files) == QStringList { QStringLiteral("settings.json") })
        << "no temporary file is left behind";
}

TEST_F(KVTest, AwaitedWriteCompletesWithSuccess)
{
    // The lambda captures nothing, so the coroutine does not depend on the closure staying alive
    // while it is suspended.
    auto task = []() -> QCoro::Task<bool> { co_return co_await KV::saveSysInt(QStringLiteral("k"), 5); };
    EXPECT_TRUE(awaitTask(task()));
    EXPECT_EQ(KV::getSysInt(QStringLiteral("k")), 5);
}

TEST_F(KVTest, UnreadableFileIsKeptAsideAndStoreStartsEmpty)
{
    // SetUp has already called init, so the store is reset to make the next init read the file
    // written below.
    KV::resetForTest(path);
    {
        // The inner block destroys the QFile, which flushes and closes it before init reads the
        // path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{not json");
    }
    KV::init();
    EXPECT_FALSE(KV::containsKey(QStringLiteral("x")));
    const QStringList aside = QDir(dir.path()).entryList({ QStringLiteral("settings.json.bad-*") });
    EXPECT_EQ(aside.size(), 1);
}

TEST(KVKeysTest, CategoryRefreshKey)
{
    EXPECT_EQ(KVKeys::getCategoryRefreshTime(3, 1), QStringLiteral("refresh_cate_3_1"));
    EXPECT_EQ(KVKeys::getCategoryRefreshTime(12, 0), QStringLiteral("refresh_cate_12_0"));
    EXPECT_EQ(KVKeys::getCategoryRefreshTime(-1, 0), QStringLiteral("refresh_cate_-1_0"));
}

} // namespace
