#include "core/home_page/home_switch_providers.h"

#include "../config/settings_store_fixture.h"
#include "core/config/user_api_configs.h"
#include "core/session/session_context.h"

namespace {

class HomeSwitchProvidersTest : public SettingsStoreFixture {
protected:
    void SetUp() override
    {
        SettingsStoreFixture::SetUp();
        UserApiConfigs::resetForTest();
        HomeSwitchProviders::resetForTest();
    }
    void TearDown() override
    {
        HomeSwitchProviders::resetForTest();
        UserApiConfigs::resetForTest();
        SettingsStoreFixture::TearDown();
    }
    static HomeSwitchProviders &p() { return HomeSwitchProviders::instance(); }
};

TEST_F(HomeSwitchProvidersTest, AssetAmountVisibilityOutlivesTheProcess)
{
    EXPECT_TRUE(p().assetAmountVisibleProvider.value());
    int changes = 0;
    QObject::connect(&p().assetAmountVisibleProvider, &SwitchProvider::changed, [&] { ++changes; });
    p().assetAmountVisibleProvider.set(false);
    p().assetAmountVisibleProvider.set(false);
    EXPECT_EQ(changes, 1) << "only a change is announced";
    HomeSwitchProviders::resetForTest(); // a restart
    EXPECT_FALSE(p().assetAmountVisibleProvider.value());
}

TEST_F(HomeSwitchProvidersTest, AnUnwatchedSwitchReadsItsStoreWhenWatchedAgain)
{
    SwitchProvider &tags = p().billTagSwitchProvider;
    {
        auto watch = tags.watch();
        EXPECT_FALSE(tags.value());
        UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 1);
        EXPECT_FALSE(tags.value()) << "a watched switch keeps its value until it is set";
    }
    auto again = tags.watch();
    EXPECT_TRUE(tags.value()) << "stored while nothing watched it";

    // A kept switch reads once.
    SwitchProvider &nav = p().minimalBottomNavigationProvider;
    EXPECT_TRUE(nav.value());
    KV::saveUserBool(QStringLiteral("home_minimal_bottom_navigation"), false);
    {
        auto w = nav.watch();
    }
    auto w = nav.watch();
    EXPECT_TRUE(nav.value());
}

TEST_F(HomeSwitchProvidersTest, BottomNavigationFollowsTheSignedInUser)
{
    useSessionUser(QStringLiteral("u1"));
    KV::saveUserBool(QStringLiteral("home_minimal_bottom_navigation"), false);
    useSessionUser(QStringLiteral("u2"));
    KV::saveUserBool(QStringLiteral("home_minimal_bottom_navigation"), true);
    useSessionUser(QStringLiteral("u1"));
    EXPECT_FALSE(p().minimalBottomNavigationProvider.value());
    useSessionUser(QStringLiteral("u2"));
    EXPECT_TRUE(p().minimalBottomNavigationProvider.value());
}

} // namespace
