/*
 * Checks the user record, the day count since registration, the account text for each platform and
 * whether a login record is the current one. Time and device id come from the fixture, so the
 * results do not depend on the machine.
 */
#include "bean/user.h"
#include "support/json_text.h"

#include "record_env.h"

#include "common/json/json_field.h"

#include <gtest/gtest.h>

namespace {

class UserTest : public RecordEnv { };

TEST_F(UserTest, Reading)
{
    EXPECT_FALSE(User::fromJson(Json(nullptr)));
    // Without an id there is no user, whatever else is set; with one, the rest may be missing.
    EXPECT_FALSE(User::fromJson(j(R"({"name":"x"})")));
    const auto bare = User::fromJson(j(R"({"id":"u1"})"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->id, "u1");
    EXPECT_FALSE(bare->name);
    EXPECT_FALSE(bare->time);

    const char *full = R"({"id":"u1","name":"Ann","avatar":"a","phone":"138","email":"a@b","headerimg":"h",)"
                       R"("time":1700000000,"platform":2,"weixinid":"w","appleid":"ap"})";
    const auto u = User::fromJson(j(full));
    ASSERT_TRUE(u);
    // Input and output are the same text, which pins the key order as well.
    EXPECT_EQ(u->toJson().dump(), full);
    EXPECT_EQ(User::fromJson(bare->toJson())->toJson(), bare->toJson());
}

TEST_F(UserTest, DaysSinceRegistration)
{
    const qint64 now = clock->nowSeconds();
    User u;
    // Less than a day counts as 1, and 49 hours hold two full days, giving 2.
    u.time = now - 23 * 3600;
    EXPECT_EQ(u.dayCount(), 1);
    u.time = now - 49 * 3600;
    EXPECT_EQ(u.dayCount(), 2);
    User fresh;
    EXPECT_EQ(fresh.dayCount(), 1);
    EXPECT_EQ(fresh.time, now) << "a missing time is set to now and kept";
    User other;
    // registTime fills in a missing time too, not just dayCount.
    EXPECT_EQ(other.registTime().toSecsSinceEpoch(), now);
    EXPECT_EQ(other.time, now);
}

TEST_F(UserTest, AccountText)
{
    // Platform 6 shows the email and falls back to dashes when it is empty or unset; platform 2
    // shows the phone.
    struct Case {
        std::optional<int> platform;
        std::optional<QString> email;
        QString expected;
    } cases[] = {
        { 2, std::nullopt, "138" },
        { 3, std::nullopt, "Weibo" },
        { 5, std::nullopt, "QQ" },
        { 6, "a@b", "a@b" },
        { 6, "", "--" },
        { 6, std::nullopt, "--" },
        { 7, std::nullopt, "WeChat" },
        { 10, std::nullopt, "AppleID" },
        { 11, std::nullopt, "HuaWei" },
        { 1, std::nullopt, "--" },
        { std::nullopt, std::nullopt, "--" },
    };
    for (const auto &c : cases) {
        User u;
        u.phone = "138";
        u.platform = c.platform;
        u.email = c.email;
        EXPECT_EQ(u.getAccount(), c.expected) << c.platform.value_or(-1);
    }
}

TEST_F(UserTest, CurrentLogin)
{
    const auto r
        = LoginRecord::fromJson(j(R"({"id":9,"time":1700000000,"deviceid":"d1","iscurrent":0,"name":"PC"})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->id, 9);
    EXPECT_EQ(r->name, "PC");
    EXPECT_FALSE(r->isCurrentLogin()) << "this device has no id";
    // iscurrent is 0 in this record, so a match comes from the device ids alone.
    deviceId = "d1";
    EXPECT_TRUE(r->isCurrentLogin());
    deviceId = "d2";
    EXPECT_FALSE(r->isCurrentLogin());
    // There is no deviceid here: a flag of 1 is enough by itself, while 2 does not set it.
    EXPECT_TRUE(LoginRecord::fromJson(j(R"({"id":1,"iscurrent":1})"))->isCurrentLogin());
    EXPECT_FALSE(LoginRecord::fromJson(j(R"({"id":1,"iscurrent":2})"))->iscurrent);
    EXPECT_FALSE(LoginRecord::fromJson(Json(nullptr)));
}

} // namespace
