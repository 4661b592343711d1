#include "core/auth/local_auth_kit.h"

#include "account/account_manager.h"
#include "common/time/clock.h"
#include "core/encrypt/encrypt.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/l10n/app_locale.h"
#include "generated/l10n/s/bio.h"
#include "generated/l10n/s_base.h"
#include "support/await.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class LocalAuthKitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
        KV::init();
        KV::setCipher([](const QString &t) { return Encrypt::aesEncrypt(t); },
            [](const QString &t) { return Encrypt::aesDecrypt(t); });
        AccountManager::resetForTest();
        AccountManager::instance().onPreLogin(Json { { "id", "u1" } }, QStringLiteral("tok"));
        LocalAuthKit::resetForTest();
        setToastSink([this](const ToastRequest &r) { toasts << r.text; });
        S::load(AppLocale::of("zh", QStringLiteral("CN")));
    }
    void TearDown() override
    {
        setToastSink(nullptr);
        LocalAuthKit::resetForTest();
        AccountManager::resetForTest();
        Clock::setInstance(nullptr);
        KV::resetForTest();
    }
    static QString storedCode()
    {
        return KV::getUserString(LocalAuthKit::kSecurityPinCode, QString()).value_or(QString());
    }

    QTemporaryDir dir;
    QStringList toasts;
};

TEST_F(LocalAuthKitTest, InitReadsTheStoredTypeAndTheOldBioSwitch)
{
    LocalAuthKit::init();
    EXPECT_TRUE(LocalAuthKit::isNotSet());
    KV::saveUserBool(LocalAuthKit::kBioAuthOpen, true);
    LocalAuthKit::init();
    EXPECT_EQ(LocalAuthKit::securityType(), 1);
    KV::saveUserInt(LocalAuthKit::kSecurityProtect, 2);
    LocalAuthKit::init();
    EXPECT_EQ(LocalAuthKit::securityType(), 2);
}

TEST_F(LocalAuthKitTest, NeedAuthAfterMoreThanTheInterval)
{
    auto clock = std::make_shared<ManualClock>(1'000'000);
    Clock::setInstance(clock);
    struct Case {
        qint64 last;
        bool due;
    };
    for (const Case c : { Case { 1'000'000 - 60000, false }, Case { 1'000'000 - 60001, true },
             Case { 0, false }, Case { -1, true }, Case { 1'000'000, false } })
        EXPECT_EQ(LocalAuthKit::needAuth(c.last), c.due) << c.last;
}

TEST_F(LocalAuthKitTest, CodeIsStoredAsASaltedDigestAndRemovedWithTheLock)
{
    awaitTask(LocalAuthKit::saveSecurityType(2, QStringLiteral("1234")));
    EXPECT_EQ(LocalAuthKit::securityType(), 2);
    const QString first = storedCode();
    EXPECT_TRUE(first.startsWith(QStringLiteral("pbkdf2-sha256$120000$"))) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("1234")));
    EXPECT_THROW(Encrypt::aesDecrypt(first), EncryptError) << "a digest, not a cipher text";
    EXPECT_TRUE(LocalAuthKit::verifySecurityCode(QStringLiteral("1234")));
    for (const char *wrong : { "1235", "", "12345", "123" })
        EXPECT_FALSE(LocalAuthKit::verifySecurityCode(QString::fromLatin1(wrong))) << wrong;

    // The same code again gets a new salt.
    awaitTask(LocalAuthKit::saveSecurityType(2, QStringLiteral("1234")));
    EXPECT_NE(storedCode(), first);
    EXPECT_TRUE(LocalAuthKit::verifySecurityCode(QStringLiteral("1234")));

    // A changed code replaces the old one.
    awaitTask(LocalAuthKit::saveSecurityType(2, QStringLiteral("9876")));
    EXPECT_FALSE(LocalAuthKit::verifySecurityCode(QStringLiteral("1234")));
    EXPECT_TRUE(LocalAuthKit::verifySecurityCode(QStringLiteral("9876")));

    // A type change without a code keeps the stored one.
    awaitTask(LocalAuthKit::saveSecurityType(3));
    EXPECT_TRUE(LocalAuthKit::verifySecurityCode(QStringLiteral("9876")));

    awaitTask(LocalAuthKit::saveSecurityType(5));
    EXPECT_EQ(LocalAuthKit::securityType(), 3);

    KV::saveUserBool(LocalAuthKit::kBioAuthOpen, true);
    awaitTask(LocalAuthKit::saveSecurityType(-1));
    EXPECT_TRUE(LocalAuthKit::isNotSet());
    EXPECT_FALSE(LocalAuthKit::hasSecurityCode());
    EXPECT_FALSE(LocalAuthKit::verifySecurityCode(QStringLiteral("9876")));
    EXPECT_FALSE(KV::containsUserKey(LocalAuthKit::kBioAuthOpen));
}

TEST_F(LocalAuthKitTest, CodesOfOlderInstallations)
{
    // Plain digits are never accepted, not even the right ones.
    KV::saveUserString(LocalAuthKit::kSecurityPinCode, QStringLiteral("4321"));
    EXPECT_FALSE(LocalAuthKit::verifySecurityCode(QStringLiteral("4321")));
    EXPECT_EQ(storedCode(), QStringLiteral("4321"));

    // An encrypted one is checked once and then kept as a digest.
    KV::saveUserString(LocalAuthKit::kSecurityPinCode, Encrypt::aesEncrypt(QStringLiteral("4321")));
    EXPECT_FALSE(LocalAuthKit::verifySecurityCode(QStringLiteral("1111")));
    EXPECT_TRUE(LocalAuthKit::verifySecurityCode(QStringLiteral("4321")));
    EXPECT_TRUE(storedCode().startsWith(QStringLiteral("pbkdf2-sha256$")));
    EXPECT_TRUE(LocalAuthKit::verifySecurityCode(QStringLiteral("4321")));

    // A damaged digest opens nothing.
    KV::saveUserString(LocalAuthKit::kSecurityPinCode, QStringLiteral("pbkdf2-sha256$x$$"));
    EXPECT_FALSE(LocalAuthKit::verifySecurityCode(QStringLiteral("4321")));
}

TEST_F(LocalAuthKitTest, BiometricsOnlyWherePlatformAndUserAllow)
{
    awaitTask(LocalAuthKit::saveSecurityType(1));
    EXPECT_TRUE(LocalAuthKit::isNotSet()); // not offered on this platform
    EXPECT_EQ(awaitTask(LocalAuthKit::showBioAuth()), 0);
    EXPECT_EQ(toasts, QStringList { S::bio_disabled() });

    LocalAuthKit::setBioPlatformCheck([] { return true; });
    AccountManager::resetForTest();
    EXPECT_FALSE(LocalAuthKit::isSecurityBioSupported());
    AccountManager::instance().onPreLogin(Json { { "id", "u1" } }, QStringLiteral("tok"));
    awaitTask(LocalAuthKit::saveSecurityType(1));
    EXPECT_EQ(LocalAuthKit::securityType(), 1);
}

QCoro::Task<bool> throwWith(QString code)
{
    throw BioAuthError(code, QStringLiteral("boom"));
    co_return false;
}

TEST_F(LocalAuthKitTest, BiometricFailuresEndAsMinusOne)
{
    LocalAuthKit::setBioPlatformCheck([] { return true; });
    struct Case {
        const char *code; // none: the check answers
        bool verified;
        int result;
        QString toast;
    };
    const Case cases[] = {
        { nullptr, true, 1, QString() },
        { nullptr, false, -1, QString() },
        { "NotAvailable", false, -1, S::bio_verify_no_permission() },
        { "NotEnrolled", false, -1, QString() },
        { "Lockout", false, -1, QStringLiteral("Auth error:boom") },
    };
    for (const Case &c : cases) {
        toasts.clear();
        const bool verified = c.verified;
        const QString code = c.code ? QString::fromLatin1(c.code) : QString();
        LocalAuthKit::setBioVerifier([verified, code](QString) -> QCoro::Task<bool> {
            if (!code.isEmpty())
                return throwWith(code);
            return [](bool v) -> QCoro::Task<bool> { co_return v; }(verified);
        });
        EXPECT_EQ(awaitTask(LocalAuthKit::showBioAuth()), c.result) << (c.code ? c.code : "answer");
        EXPECT_EQ(toasts, c.toast.isEmpty() ? QStringList {} : QStringList { c.toast })
            << (c.code ? c.code : "answer");
    }
}

} // namespace
