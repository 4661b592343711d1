/*
 * Tests the per-user settings that the server sends. saveConfigs stores them under "confu_" plus
 * the key, preceded by the user id and an underscore when someone is signed in, and typed getters
 * supply defaults. Some values are also cached in memory, so the tests separate writes through
 * UserApiConfigs, which update the cache, from direct KV writes, which do not. Changing the
 * session user or calling resetUserCaches makes the next read go to the store. Older unprefixed
 * system entries are moved to the user when first read.
 */
#include "core/config/user_api_configs.h"

#include "account/account_manager.h"
#include "settings_store_fixture.h"
#include "support/await.h"
#include "support/scoped_clock.h"

namespace {
class UserApiConfigsTest : public SettingsStoreFixture {
protected:
    void SetUp() override
    {
        // Signed out first, so that the store starts without a user prefix and keys read plainly
        // as "confu_...".
        AccountManager::resetForTest();
        SettingsStoreFixture::SetUp();
        UserApiConfigs::resetForTest();
        UserApiConfigs::setBaseCurrencyResetHook([this] { ++currencyResets; });
    }
    void TearDown() override
    {
        AccountManager::resetForTest();
        UserApiConfigs::resetForTest();
        SettingsStoreFixture::TearDown();
    }
    // Blocks until the asynchronous save is done; the checks that follow would otherwise race with
    // it.
    void save(const Json &map) { awaitTask(UserApiConfigs::saveConfigs(map)); }

    // Counts calls of the reset hook, which shows whether a change of currency settings was
    // noticed.
    int currencyResets = 0;
};

// Pairs a server key with its getter and the value expected when nothing is stored. A new switch
// needs just one more row in the table to be covered by the loops below.
struct SwitchCase {
    const char *key;
    bool (*getter)();
    bool def;
};

const SwitchCase kSwitches[] = {
    { "tagon", &UserApiConfigs::isTagEnabled, false },
    { "billtimeon", &UserApiConfigs::isBillTimeOpen, false },
    { "billflag", &UserApiConfigs::isBillFlagOpen, true },
    { "billimageon", &UserApiConfigs::isBillImageOpen, true },
    { "baoxiaoon", &UserApiConfigs::isBaoXiaoOpen, false },
    { "mcurrency", &UserApiConfigs::isMultiCurrencyOpen, false },
    { "assetrecord", &UserApiConfigs::isAssetRecordOpened, false },
    { "graceperiod", &UserApiConfigs::isGracePeriodEnabled, true },
    { "asseton2", &UserApiConfigs::isAssetOpen, true },
    { "expandsublist", &UserApiConfigs::isExpandSubList, true },
    { "thousands", &UserApiConfigs::isThousandsEnabled, false },
    { "moneycolor", &UserApiConfigs::getMoneyColorFlag, true },
    { "stat_show_mom", &UserApiConfigs::isStatShowMoM, true },
    { "open_debt_loan", &UserApiConfigs::isOpenDebtLoan, true },
    { "billremarkfirst", &UserApiConfigs::isBillRemarkFirstOpen, false },
    { "billfullcategory", &UserApiConfigs::isBillFullCategoryOpen, false },
    { "billshowicon", &UserApiConfigs::isBillShowIconOpen, false },
};
} // namespace

TEST_F(UserApiConfigsTest, EverySwitchHasItsDefaultAndFollowsTheServer)
{
    EXPECT_TRUE(UserApiConfigs::isCouponOpen()) << "signed out: on";
    EXPECT_EQ(UserApiConfigs::getBaseCurrency(), QStringLiteral("CNY"));
    EXPECT_EQ(UserApiConfigs::getWeekStart(), 1);
    EXPECT_FALSE(UserApiConfigs::isAcceOn());
    // Reading every default first also fills the caches, so the second loop proves that a save
    // replaces cached answers too.
    for (const SwitchCase &s : kSwitches)
        EXPECT_EQ(s.getter(), s.def) << s.key;

    Json flipped = Json::object();
    // Each switch is sent the opposite of its default, as 0 or 1. tagon is off by default and is
    // sent 1; billflag is on and is sent 0. A getter that ignored its stored value would fail.
    for (const SwitchCase &s : kSwitches)
        flipped[s.key] = s.def ? 0 : 1;
    save(flipped);
    for (const SwitchCase &s : kSwitches) {
        EXPECT_EQ(s.getter(), !s.def) << s.key;
        EXPECT_EQ(KV::getSysInt(QStringLiteral("confu_") + QString::fromLatin1(s.key)), s.def ? 0 : 1)
            << s.key;
    }
}

TEST_F(UserApiConfigsTest, LegacySystemEntryMovesToTheUserOnFirstRead)
{
    useSessionUser(QStringLiteral("7"));
    KV::saveSysInt(QStringLiteral("tagon"), 1);
    // This read does the move: the value goes to "7_confu_tagon" and the system entry is removed.
    // The repeated read below then has only the user's entry to rely on.
    EXPECT_TRUE(UserApiConfigs::isTagEnabled());
    EXPECT_FALSE(KV::containsKey(QStringLiteral("tagon")));
    EXPECT_EQ(KV::getSysInt(QStringLiteral("7_confu_tagon")), 1);
    EXPECT_TRUE(UserApiConfigs::isTagEnabled());

    KV::saveSysInt(QStringLiteral("billflag"), 2); // anything but 1 is off
    EXPECT_FALSE(UserApiConfigs::isBillFlagOpen());
    // The move normalises the value, so the old 2 is stored as 0.
    EXPECT_EQ(KV::getSysInt(QStringLiteral("7_confu_billflag")), 0);

    // No read comes between this entry and the save, so it is the write that has to remove it.
    // Left in place, the old 1 could later override the new false.
    KV::saveSysInt(QStringLiteral("billtimeon"), 1);
    save(Json { { "billtimeon", false } });
    EXPECT_FALSE(KV::containsKey(QStringLiteral("billtimeon"))) << "a boolean write drops the legacy entry";
    EXPECT_FALSE(UserApiConfigs::isBillTimeOpen());
}

TEST_F(UserApiConfigsTest, WeekStart)
{
    EXPECT_EQ(UserApiConfigs::getWeekStart(), 1);
    // Days count from Monday as 1 to Sunday as 7. The number in "week" is used while no
    // "weekstart" text exists.
    save(Json { { "week", 6 } });
    EXPECT_EQ(UserApiConfigs::getWeekStart(), 6);
    // Storing a weekstart text deletes the older number, so the two cannot disagree.
    save(Json { { "weekstart", "sun" } });
    EXPECT_FALSE(KV::containsKey(QStringLiteral("confu_week")));
    EXPECT_EQ(UserApiConfigs::getWeekStart(), 7);
    save(Json { { "weekstart", "sat" } });
    EXPECT_EQ(UserApiConfigs::getWeekStart(), 6);
    // Of the texts tried, "sun" gives 7 and "sat" gives 6; an unsupported one such as "tue" gives
    // Monday.
    save(Json { { "weekstart", "tue" } });
    EXPECT_EQ(UserApiConfigs::getWeekStart(), 1);
    // "tue" is still stored at this point, and the number sent afterwards does not change the
    // result.
    save(Json { { "week", 3 } });
    EXPECT_EQ(UserApiConfigs::getWeekStart(), 1);
    save(Json { { "week", nullptr }, { "weekstart", 5 } });
    EXPECT_EQ(UserApiConfigs::getWeekStart(), 1) << "an unreadable text counts as Monday";
}

TEST_F(UserApiConfigsTest, WritesByKindAndCachedValuesFollowAtOnce)
{
    EXPECT_TRUE(UserApiConfigs::getMoneyColorFlag());
    save(Json { { "moneycolor", 0 } });
    EXPECT_FALSE(UserApiConfigs::getMoneyColorFlag());
    // Written behind the cache's back; the next check would read true if the getter went to the
    // store.
    KV::saveSysInt(QStringLiteral("confu_moneycolor"), 1);
    EXPECT_FALSE(UserApiConfigs::getMoneyColorFlag()) << "served from the cache";

    // -1 is kept as an ordinary integer and the object as JSON text, while the real and the array
    // leave no key behind.
    save(Json { { "weeklyentry", -1 }, { "obj", { { "a", 1 } } }, { "ratio", 1.5 }, { "list", { 1 } } });
    EXPECT_EQ(UserApiConfigs::getInt(QStringLiteral("weeklyentry")), -1);
    EXPECT_EQ(UserApiConfigs::getString(QStringLiteral("obj"), std::nullopt), QStringLiteral(R"({"a":1})"));
    EXPECT_FALSE(KV::containsKey(QStringLiteral("confu_ratio")));
    EXPECT_FALSE(KV::containsKey(QStringLiteral("confu_list")));

    save(Json { { "weeklyentry", nullptr } });
    // After a null the getter returns an empty optional, which callers can tell apart from a
    // stored 0 or -1.
    EXPECT_FALSE(UserApiConfigs::getInt(QStringLiteral("weeklyentry")).has_value());
}

TEST_F(UserApiConfigsTest, AWrongKindForACachedKeyEndsTheSave)
{
    // The entries have to be processed in the order written. thousands is a cached key that
    // expects a number, so true stops the save there: tagon before it is kept and billflag after
    // it is never stored. In alphabetical order billflag would come first and the last check would
    // fail.
    save(Json { { "tagon", 1 }, { "thousands", true }, { "billflag", 0 } });
    EXPECT_TRUE(UserApiConfigs::isTagEnabled()) << "saved before the error";
    EXPECT_FALSE(KV::containsKey(QStringLiteral("confu_thousands")));
    EXPECT_TRUE(UserApiConfigs::isBillFlagOpen()) << "not reached";
}

TEST_F(UserApiConfigsTest, BaseCurrency)
{
    EXPECT_EQ(UserApiConfigs::getBaseCurrency(), QStringLiteral("CNY"));
    UserApiConfigs::updateBaseCurrency(QStringLiteral("USD"));
    EXPECT_EQ(UserApiConfigs::getBaseCurrency(), QStringLiteral("USD"));
    EXPECT_EQ(KV::getSysString(QStringLiteral("confu_basecur")), QStringLiteral("USD"));
    // The hook runs once for the change from CNY to USD.
    EXPECT_EQ(currencyResets, 1);
    UserApiConfigs::updateBaseCurrency(QStringLiteral("USD"));
    EXPECT_EQ(currencyResets, 1) << "an equal code does nothing";

    save(Json { { "mcurrency", 1 } });
    EXPECT_TRUE(UserApiConfigs::isMultiCurrencyOpen());
    // Turning on multiple currencies runs the hook as well, although the base currency stays USD.
    EXPECT_EQ(currencyResets, 2);

    save(Json { { "basecur", nullptr } });
    EXPECT_EQ(UserApiConfigs::getBaseCurrency(), QStringLiteral("CNY")) << "removed, so the default again";
}

TEST_F(UserApiConfigsTest, SignOutAndASecondUserDropTheCachedFlags)
{
    useSessionUser(QStringLiteral("1"));
    // Each value differs from its default, so anything left over would show up for the second
    // user.
    save(Json { { "thousands", 1 }, { "basecur", "HKD" }, { "mcurrency", 1 }, { "moneycolor", 0 } });
    // Fills the cache for user 1, without which the check after the switch would prove nothing.
    ASSERT_TRUE(UserApiConfigs::isThousandsEnabled());

    // Another user signs in without a sign-out in between.
    useSessionUser(QStringLiteral("2"));
    EXPECT_FALSE(UserApiConfigs::isThousandsEnabled());
    EXPECT_FALSE(UserApiConfigs::isMultiCurrencyOpen());
    EXPECT_TRUE(UserApiConfigs::getMoneyColorFlag());
    EXPECT_EQ(UserApiConfigs::getBaseCurrency(), QStringLiteral("CNY"));

    useSessionUser(QStringLiteral("1"));
    EXPECT_TRUE(UserApiConfigs::isThousandsEnabled()) << "the first user's values are read again";
    EXPECT_EQ(UserApiConfigs::getBaseCurrency(), QStringLiteral("HKD"));

    UserApiConfigs::resetUserCaches();
    // Goes directly to the store, past the cached true. Without the reset on the line before, the
    // getter would still answer true.
    KV::saveUserInt(QStringLiteral("confu_thousands"), 0);
    EXPECT_FALSE(UserApiConfigs::isThousandsEnabled())
        << "the sign-out reset makes the next read go to the store";
}

TEST_F(UserApiConfigsTest, SignedOutSwitchesShareOneUnprefixedSet)
{
    // With nobody signed in the user prefix is empty, so the switch lands under the bare "confu_"
    // key.
    UserApiConfigs::updateUserSwitch(QStringLiteral("billflag"), 0);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("confu_billflag")), 0);
    EXPECT_FALSE(UserApiConfigs::isBillFlagOpen());
    UserApiConfigs::updateExpandSubList(false);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("confu_expandsublist")), 0);
}

TEST_F(UserApiConfigsTest, CouponDefaultDependsOnTheRegistrationTime)
{
    // Holds the time fixed while the registration times are compared.
    ScopedManualClock clock(1'700'000'000'000);
    struct Case {
        const char *what;
        Json user;
        bool on;
    };
    // The boundary is exclusive: 1655135999 gives on and 1655136000 gives off. A signed-in user
    // without a registration time gets off, unlike the signed-out state, which gives on.
    const Case cases[] = {
        { "registered one second before", Json { { "id", "9" }, { "time", 1655135999 } }, true },
        { "registered at the boundary", Json { { "id", "9" }, { "time", 1655136000 } }, false },
        { "without a registration time", Json { { "id", "9" } }, false },
    };
    for (const Case &c : cases) {
        AccountManager::instance().onPreLogin(c.user, QStringLiteral("tok"));
        EXPECT_EQ(UserApiConfigs::isCouponOpen(), c.on) << c.what;
    }
    // The last user's default is off, so the switch being on can only come from the saved value,
    // which takes precedence over the registration time.
    save(Json { { "couponon", 1 } });
    EXPECT_TRUE(UserApiConfigs::isCouponOpen());
}

TEST_F(UserApiConfigsTest, AccessibilityIsASystemValueReadOnce)
{
    // Stored under a plain system key with no user prefix. The first read is remembered, so the 0
    // written afterwards is not seen.
    KV::saveSysInt(QStringLiteral("accessbility_on2"), 1);
    EXPECT_TRUE(UserApiConfigs::isAcceOn());
    KV::saveSysInt(QStringLiteral("accessbility_on2"), 0);
    EXPECT_TRUE(UserApiConfigs::isAcceOn());
}
