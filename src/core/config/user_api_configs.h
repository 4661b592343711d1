#pragma once

#include "common/json/json.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

// A server value of the wrong kind for a key whose cache follows it.
class UserConfigTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The signed-in user's feature switches and per-user values, stored in the
// per-user scope under "confu_" + key; the server owns them and hands its
// map to saveConfigs. Switches are integers 1/0.
class UserApiConfigs {
public:
    static std::optional<QString> getString(const QString &key, std::optional<QString> def);
    static bool getBool(const QString &key, bool def = false);
    static std::optional<qint64> getInt(const QString &key);

    // Every entry in the map's order, each written before the next; a
    // wrong kind for a cached key ends the call (earlier entries stay).
    static QCoro::Task<> saveConfigs(Json configs);
    static void saveConfigsNow(const Json &configs);
    static void _save(const QString &key, const Json &value);

    static void updateUserSwitch(const QString &key, int value);
    static void updateExpandSubList(bool expand);
    static void updateBaseCurrency(const QString &code);

    static bool isTagEnabled() { return getBool(QStringLiteral("tagon"), false); }
    static bool isBillTimeOpen() { return getBool(QStringLiteral("billtimeon"), false); }
    static bool isBillFlagOpen() { return getBool(QStringLiteral("billflag"), true); }
    static bool isBillImageOpen() { return getBool(QStringLiteral("billimageon"), true); }
    static bool isCouponOpen();
    static bool isBaoXiaoOpen() { return getBool(QStringLiteral("baoxiaoon"), false); }
    static bool isMultiCurrencyOpen();
    static bool isAssetRecordOpened() { return getBool(QStringLiteral("assetrecord"), false); }
    static bool isGracePeriodEnabled() { return getBool(QStringLiteral("graceperiod"), true); }
    static bool isAssetOpen() { return getBool(QStringLiteral("asseton2"), true); }
    static bool isExpandSubList() { return getBool(QStringLiteral("expandsublist"), true); }
    static bool isThousandsEnabled();
    static bool getMoneyColorFlag();
    static bool isStatShowMoM() { return getBool(QStringLiteral("stat_show_mom"), true); }
    static bool isOpenDebtLoan() { return getBool(QStringLiteral("open_debt_loan"), true); }
    static bool isBillRemarkFirstOpen() { return getBool(QStringLiteral("billremarkfirst"), false); }
    static bool isBillFullCategoryOpen() { return getBool(QStringLiteral("billfullcategory"), false); }
    static bool isBillShowIconOpen() { return getBool(QStringLiteral("billshowicon"), false); }

    static QString getBaseCurrency();
    // 1 Monday, 6 Saturday, 7 Sunday.
    static int getWeekStart();
    static bool isAcceOn();

    // The sign-out's reset: the cached flags back to unread, no base currency.
    static void resetUserCaches();
    // Hands the base currency and the tag, multi-currency and thousands
    // switches of the user in scope to the session context.
    static void publishSession();

    // Users registered before this moment get the coupon option by default.
    static constexpr qint64 kCouponDefaultOnBefore = 1655136000;

    // Where a changed base currency or multi-currency switch is announced
    // (the currency signs' cache).
    static void setBaseCurrencyResetHook(std::function<void()> hook);
    static void resetForTest();

    static QString _getRealKey(const QString &key) { return QStringLiteral("confu_") + key; }

private:
    static bool cachedSwitch(int &cache, const QString &key, bool def);
    static void ensureCacheOwner();
};
