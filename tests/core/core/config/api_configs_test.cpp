/*
 * Tests the configuration values a server pushes to the app. saveConfigs writes each pushed entry
 * to the settings store under the prefix "apiconfa_", and the getters read it back, falling back
 * to the deployment settings or a built-in default when nothing usable is stored. The crash switch
 * is the exception: its first answer is kept until resetForTest.
 */
#include "core/config/api_configs.h"

#include "common/deploy/deploy_settings.h"
#include "settings_store_fixture.h"

namespace {
class ApiConfigsTest : public SettingsStoreFixture {
protected:
    void SetUp() override
    {
        // The base class comes first because it points KV at a fresh temporary file. TearDown goes
        // the other way round and releases the store last.
        SettingsStoreFixture::SetUp();
        ApiConfigs::resetForTest();
        DeploySettings::overrideForTest(QStringLiteral("pub_image_host"), QStringLiteral("http://img.test/"));
        DeploySettings::overrideForTest(
            QStringLiteral("guide_sharebook_url"), QStringLiteral("http://docs.test/share"));
        DeploySettings::overrideForTest(
            QStringLiteral("guide_repeattask_url"), QStringLiteral("http://docs.test/repeat"));
        DeploySettings::overrideForTest(
            QStringLiteral("guide_instalment_url"), QStringLiteral("http://docs.test/inst"));
        DeploySettings::overrideForTest(QStringLiteral("help_docs_host"), QStringLiteral("docs.test"));
    }
    void TearDown() override
    {
        ApiConfigs::resetForTest();
        DeploySettings::resetForTest();
        SettingsStoreFixture::TearDown();
    }
};
} // namespace

TEST_F(ApiConfigsTest, GettersAnswerDefaultsBeforeAnyPush)
{
    EXPECT_TRUE(ApiConfigs::enableCrashKit());
    EXPECT_EQ(ApiConfigs::getPublicImageHost(), QStringLiteral("http://img.test/"));
    EXPECT_FALSE(ApiConfigs::getAppBeiAn().has_value());
    EXPECT_EQ(ApiConfigs::getShareBookGuideUrl(), QStringLiteral("http://docs.test/share"));
    EXPECT_EQ(ApiConfigs::getRepeatTaskGuideUrl(), QStringLiteral("http://docs.test/repeat"));
    EXPECT_EQ(ApiConfigs::getInstallmentGuideUrl(), QStringLiteral("http://docs.test/inst"));
    // 5242880 is 5 * 1024 * 1024.
    EXPECT_EQ(ApiConfigs::getMaxImportFileSize(), 5242880);
    // This address is assembled from the bare host in help_docs_host, whereas the guide overrides
    // hold complete addresses that are returned unchanged.
    EXPECT_EQ(
        ApiConfigs::getPrivacyUrl(), QStringLiteral("https://docs.test/privacy_policy_android_hd.html"));
}

TEST_F(ApiConfigsTest, PushedValuesKeepTheirKind)
{
    // One entry for each kind of JSON value. Strings and integers are stored as they are, a
    // boolean becomes the integer 0 or 1, and an object becomes compact JSON text. Reals and
    // arrays are skipped without disturbing the other entries.
    ApiConfigs::saveConfigs(Json { { "app_beian", "B-1" }, { "max_import_file_size", 1024 },
        { "sharebook_url", "http://s.test/" }, { "crashkit_enable", false }, { "version", { { "v", 3 } } },
        { "ratio", 1.5 }, { "list", { 1, 2 } } });
    EXPECT_EQ(ApiConfigs::getAppBeiAn(), QStringLiteral("B-1"));
    EXPECT_EQ(ApiConfigs::getMaxImportFileSize(), 1024);
    EXPECT_EQ(ApiConfigs::getShareBookGuideUrl(), QStringLiteral("http://s.test/"));
    EXPECT_EQ(KV::getSysInt(QStringLiteral("apiconfa_crashkit_enable")), 0);
    EXPECT_EQ(KV::getSysString(QStringLiteral("apiconfa_version")), QStringLiteral(R"({"v":3})"));
    EXPECT_FALSE(KV::containsKey(QStringLiteral("apiconfa_ratio"))) << "a real number stores nothing";
    EXPECT_FALSE(KV::containsKey(QStringLiteral("apiconfa_list")));
    EXPECT_FALSE(ApiConfigs::save(QStringLiteral("ratio"), Json(1.5)));

    // A pushed null removes the stored entry, which is how a server returns a value to its
    // default.
    ApiConfigs::saveConfigs(Json { { "sharebook_url", nullptr } });
    EXPECT_FALSE(KV::containsKey(QStringLiteral("apiconfa_sharebook_url")));
    EXPECT_EQ(ApiConfigs::getShareBookGuideUrl(), QStringLiteral("http://docs.test/share"));
}

TEST_F(ApiConfigsTest, CrashSwitchIsReadOncePerProcess)
{
    // This first call fixes the answer, so it has to come before the push.
    EXPECT_TRUE(ApiConfigs::enableCrashKit());
    ApiConfigs::saveConfigs(Json { { "crashkit_enable", false } });
    // getBool reads the stored value and sees the push at once, while enableCrashKit still gives
    // its remembered answer.
    EXPECT_FALSE(ApiConfigs::getBool());
    EXPECT_TRUE(ApiConfigs::enableCrashKit()) << "takes effect in the next process";
    ApiConfigs::resetForTest();
    EXPECT_FALSE(ApiConfigs::enableCrashKit());
}

TEST_F(ApiConfigsTest, ValuesOfAnotherKindFallBackToTheDefault)
{
    // Each value has a kind its getter does not expect: a number for a text, a text for a number,
    // and a text for a switch. "no" is not read as false, so the switch stays on.
    ApiConfigs::saveConfigs(
        Json { { "sharebook_url", 7 }, { "max_import_file_size", "big" }, { "crashkit_enable", "no" } });
    EXPECT_EQ(ApiConfigs::getShareBookGuideUrl(), QStringLiteral("http://docs.test/share"));
    EXPECT_EQ(ApiConfigs::getMaxImportFileSize(), 5242880);
    EXPECT_TRUE(ApiConfigs::getBool());
}
