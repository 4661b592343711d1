/*
 * Checks that the three bill display toggles change the switch held in memory, the stored user
 * setting and, when a user is signed in, the server. A toggle returns before its request ends, so
 * the tests pump events until the background sends are done and only then read what the server
 * received. The switches, the settings and the key-value store are process-wide, so the fixture
 * resets them around each test.
 */
#include "core/bill/bill_display_settings.h"

#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/home_page/home_switch_providers.h"
#include "core/kv/kv.h"
#include "support/api_fixture.h"

#include <QTemporaryDir>

namespace {

class BillDisplaySwitchesTest : public ApiFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first here and last in TearDown(). The store is pointed at a file
        // in the temporary directory before init().
        ApiFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
        KV::init();
        UserApiConfigs::resetForTest();
        HomeSwitchProviders::resetForTest();
    }
    void TearDown() override
    {
        HomeSwitchProviders::resetForTest();
        UserApiConfigs::resetForTest();
        KV::resetForTest();
        signOutLocally();
        ApiFixture::TearDown();
    }
    // The sends nobody waits for.
    static void settle()
    {
        // Gives up after 2000 ms, so a send that hangs shows up in the expectations that follow.
        pumpUntil([&] { return FireAndForget::running() <= 0; }, 2000);
    }

    QTemporaryDir dir;
};

TEST_F(BillDisplaySwitchesTest, EachToggleFlipsItsProviderStoresItAndSendsItWhileSignedIn)
{
    const QString uid = signIn();
    struct Case {
        void (*toggle)();
        SwitchProvider HomeSwitchProviders::*provider;
        const char *key;
    };
    const Case cases[] = {
        { &BillDisplaySwitches::toggleBillShowIcon, &HomeSwitchProviders::billShowIconSwitchProvider,
            "billshowicon" },
        { &BillDisplaySwitches::toggleBillFullCategory, &HomeSwitchProviders::billFullCategorySwitchProvider,
            "billfullcategory" },
        { &BillDisplaySwitches::toggleBillRemarkFirst, &HomeSwitchProviders::billRemarkFirstSwitchProvider,
            "billremarkfirst" },
    };
    // Starting from the defaults matters, because the first toggle below is expected to switch on
    // and the second to switch off.
    EXPECT_EQ(BillDisplaySettings::current(), BillDisplaySettings {});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // The table holds pointers to members, which are applied here to the live singleton.
        SwitchProvider &p = HomeSwitchProviders::instance().*(c.provider);
        c.toggle();
        EXPECT_TRUE(p.value());
        EXPECT_TRUE(UserApiConfigs::getBool(QString::fromLatin1(c.key)));
        settle();
        EXPECT_EQ(last("user/updateconfig").formField(QStringLiteral("v")),
            QStringLiteral("{\"%1\":1}").arg(QString::fromLatin1(c.key)));
        c.toggle();
        EXPECT_FALSE(p.value());
        // Passing true here means a missing key would not pass for a stored off.
        EXPECT_FALSE(UserApiConfigs::getBool(QString::fromLatin1(c.key), true));
        settle();
        EXPECT_EQ(last("user/updateconfig").formField(QStringLiteral("v")),
            QStringLiteral("{\"%1\":0}").arg(QString::fromLatin1(c.key)));
    }
    // Three switches toggled twice each make six requests, so none was sent double or merged.
    EXPECT_EQ(server.requestsTo("/user/updateconfig").size(), 6);
}

TEST_F(BillDisplaySwitchesTest, SignedOutAChangeStaysOnTheDevice)
{
    BillDisplaySwitches::toggleBillFullCategory();
    settle();
    EXPECT_TRUE(BillDisplaySettings::current().fullCategory);
    EXPECT_TRUE(UserApiConfigs::getBool(QStringLiteral("billfullcategory")));
    EXPECT_TRUE(server.requestsTo("/user/updateconfig").isEmpty());
}

TEST_F(BillDisplaySwitchesTest, AFailedSendKeepsTheLocalChange)
{
    signIn();
    // Armed after signIn() and before the toggle, so that the toggle's send is the one that meets
    // the fault.
    peer->failNext("/user/updateconfig", ApiFault::EmptyMessage, 1, 500);
    BillDisplaySwitches::toggleBillRemarkFirst();
    settle();
    EXPECT_TRUE(BillDisplaySettings::current().remarkFirst);
    EXPECT_TRUE(UserApiConfigs::getBool(QStringLiteral("billremarkfirst")));
}

} // namespace
