#pragma once

#include "common/json/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The signed-in user's profile as the server sends it.
class User {
public:
    QString id;
    std::optional<QString> name;
    std::optional<QString> avatar;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> headerimg;
    std::optional<qint64> time; // registration, Unix seconds
    std::optional<int> platform; // kind of sign-in
    std::optional<QString> weixinid;
    std::optional<QString> appleid;

    enum Platform { Phone = 2, Weibo = 3, QQ = 5, Email = 6, WeChat = 7, Apple = 10, HuaWei = 11 };

    // None for null or a map without "id"; throws JsonFormatError for a
    // value of the wrong kind.
    static std::optional<User> fromJson(const Json &map);
    Json toJson() const;

    // A missing registration time is first set to now and kept.
    QDateTime registTime();
    int dayCount();
    QString getAccount() const;
};

// One sign-in of the account on some device.
class LoginRecord {
public:
    qint64 id = 0;
    qint64 time = 0;
    std::optional<QString> deviceid;
    bool iscurrent = false;
    std::optional<QString> name;

    static std::optional<LoginRecord> fromJson(const Json &map);
    bool isCurrentLogin() const;
};
