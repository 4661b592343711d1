/*
 * Parses the server's JSON for a user profile and for sign-in records, writes the profile back to
 * JSON, and derives a registration date, a day count and an account label from it. Both fromJson
 * methods answer none for input that is not a JSON object. The getters read the parsed fields, but
 * the two that need the registration time also fill it in when it is missing.
 */
#include "bean/user.h"

#include "common/json/json_field.h"
#include "common/records/record_services.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"

namespace {
constexpr const char *kUser = "User";
constexpr qint64 kDaySeconds = 24 * 60 * 60;
} // namespace

std::optional<User> User::fromJson(const Json &map)
{
    if (!map.is_object() || !map.contains("id"))
        return std::nullopt;
    User u;
    u.id = jsonString(map, "id");
    u.name = optText(map, "name", kUser);
    u.avatar = optText(map, "avatar", kUser);
    u.phone = optText(map, "phone", kUser);
    u.email = optText(map, "email", kUser);
    u.headerimg = optText(map, "headerimg", kUser);
    u.time = optInt(map, "time", kUser);
    u.platform = optInt<int>(map, "platform", kUser);
    u.weixinid = optText(map, "weixinid", kUser);
    u.appleid = optText(map, "appleid", kUser);
    return u;
}

Json User::toJson() const
{
    Json j = Json::object();
    j["id"] = jsonOf(id);
    j["name"] = jsonOf(name);
    j["avatar"] = jsonOf(avatar);
    j["phone"] = jsonOf(phone);
    j["email"] = jsonOf(email);
    j["headerimg"] = jsonOf(headerimg);
    j["time"] = jsonOf(time);
    j["platform"] = jsonOf(platform);
    j["weixinid"] = jsonOf(weixinid);
    j["appleid"] = jsonOf(appleid);
    return j;
}

QDateTime User::registTime()
{
    if (!time)
        time = nowSeconds();
    return fromSeconds(*time);
}

// Whole days since registration, rounded down but at least 1: 50 hours are 180000 s, and 180000 /
// 86400 gives 2, while 3 hours give 0 and so 1. A time ahead of this clock also gives 1.
int User::dayCount()
{
    if (!time)
        time = nowSeconds();
    const qint64 days = (nowSeconds() - *time) / kDaySeconds;
    return int(std::max<qint64>(days, 1));
}

QString User::getAccount() const
{
    const QString none = QStringLiteral("--");
    // A missing platform becomes -1, which no enum value has, so it ends in the default like an
    // unknown kind.
    switch (platform.value_or(-1)) {
    case Phone:
        return phone.value_or(QString());
    case Weibo:
        return recordText(QStringLiteral("platform_weibo"));
    case QQ:
        return QStringLiteral("QQ");
    case Email:
        return email && !email->isEmpty() ? *email : none;
    case WeChat:
        return recordText(QStringLiteral("platform_wechat"));
    case Apple:
        return QStringLiteral("AppleID");
    case HuaWei:
        return recordText(QStringLiteral("platform_huawei"));
    default:
        return none;
    }
}

std::optional<LoginRecord> LoginRecord::fromJson(const Json &map)
{
    if (!map.is_object())
        return std::nullopt;
    LoginRecord r;
    r.id = parseAsInt(fieldOf(map, "id"));
    r.time = parseAsInt(fieldOf(map, "time"));
    r.deviceid = optText(map, "deviceid", "LoginRecord");
    r.iscurrent = parseAsInt(fieldOf(map, "iscurrent")) == 1;
    r.name = optText(map, "name", "LoginRecord");
    return r;
}

// The record's own flag decides first; without it the device ids are compared. Both must be
// present, so two missing ids do not count as a match.
bool LoginRecord::isCurrentLogin() const
{
    if (iscurrent)
        return true;
    const auto mine = recordDeviceId();
    return mine && deviceid && *mine == *deviceid;
}
