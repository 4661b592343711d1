/*
 * Stores a user's settings in the per-user scope and keeps the most used ones in a process-wide
 * cache as well. A new value enters through _save, which updates the cache, writes the store,
 * refreshes the session context and then announces a currency change. Readers of the cached
 * per-user values call ensureCacheOwner first, so that flags read for one user do not answer for
 * the next. The other getters go to the store on each call and fall back to their default when the
 * entry is missing or of another type.
 */
#include "core/config/user_api_configs.h"

#include "account/account_manager.h"
#include "bean/user.h"
#include "common/json/json_field.h"
#include "common/time/clock.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "utils/logger/logger.h"

namespace {
// A negative flag means unread. cachedSwitch fills in 0 or 1, while _save puts in the integer it
// was given.
struct Caches {
    int colorFlag = -1; // "moneycolor"
    int thousandsFlag = -1; // "thousands"
    int mCurrencyOpened = -1; // "mcurrency"
    QString baseCurrency; // empty: not read yet
    // Not tied to a user, so resetUserCaches leaves it alone.
    int accessibility = -1; // system "accessbility_on2"
    // The per-user scope the flags above were read in.
    std::optional<QString> scope;
};

Caches &caches()
{
    static Caches c;
    return c;
}

std::function<void()> &baseCurrencyResetHook()
{
    static std::function<void()> hook;
    return hook;
}

// Calling an empty std::function throws, so the hook is tested first; without a listener the
// change passes silently.
void announceBaseCurrencyChange()
{
    if (baseCurrencyResetHook())
        baseCurrencyResetHook()();
}

// An entry of another type reads as absent, which lets callers apply their default.
std::optional<qint64> readUserInt(const QString &key)
{
    try {
        return KV::getUserInt(key);
    } catch (const KVTypeError &) {
        return std::nullopt;
    }
}

// A flag setting: an integer that fits; anything else is refused, never cut.
int integerOf(const QString &key, const Json &value)
{
    // Must outlive the call below, which is handed a pointer into it.
    const std::string name = key.toStdString();
    std::optional<qint64> v;
    try {
        v = JsonField::integer(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
            Leniency::Strict, name.c_str(), "UserConfigs");
    } catch (const JsonFormatError &) {
    }
    // An empty result and a JsonFormatError both arrive here and leave as the one exception type
    // that saveConfigsNow catches.
    if (!v)
        throw UserConfigTypeError(("user setting " + key + " is not an integer").toStdString());
    return int(*v);
}
} // namespace

void UserApiConfigs::setBaseCurrencyResetHook(std::function<void()> hook)
{
    baseCurrencyResetHook() = std::move(hook);
}

// Keeps the scope and the stored entries: the same user simply reads the store again. Nothing is
// announced from here.
void UserApiConfigs::resetUserCaches()
{
    Caches &c = caches();
    c.colorFlag = -1;
    c.thousandsFlag = -1;
    c.mCurrencyOpened = -1;
    c.baseCurrency.clear();
}

void UserApiConfigs::resetForTest()
{
    caches() = Caches();
    baseCurrencyResetHook() = nullptr;
}

void UserApiConfigs::ensureCacheOwner()
{
    // The cached flags belong to the user they were read for: when another
    // user is signed in now (even without a sign-out in between), read again.
    Caches &c = caches();
    const QString scope = KV::_getUserKey(QString());
    if (c.scope && *c.scope == scope)
        return;
    // Both facts are taken before the lines below overwrite them: the reset clears the currency
    // and the assignment fills the scope.
    const bool hadCurrency = !c.baseCurrency.isEmpty();
    const bool first = !c.scope;
    resetUserCaches();
    // Set before the announcement, because a listener that asks for the base currency comes back
    // into this method and must find the scope already matching.
    c.scope = scope;
    if (!first && hadCurrency)
        announceBaseCurrencyChange();
}

std::optional<QString> UserApiConfigs::getString(const QString &key, std::optional<QString> def)
{
    try {
        return KV::getUserString(_getRealKey(key), def);
    } catch (const KVTypeError &) {
        return def;
    }
}

std::optional<qint64> UserApiConfigs::getInt(const QString &key)
{
    return readUserInt(_getRealKey(key));
}

// A switch under the bare key outranks the per-user entry and is moved to the user now in scope.
// With "tagon" at 1, "confu_tagon" becomes 1, the bare key goes and the answer is true; the next
// call reads the per-user entry.
bool UserApiConfigs::getBool(const QString &key, bool def)
{
    if (KV::containsKey(key)) {
        // An older version kept the switch in the system scope under the bare key.
        bool on = false;
        try {
            on = KV::getSysInt(key) == 1;
        } catch (const KVTypeError &) {
            on = false;
        }
        // Written before the old entry is removed, so a stop between the two steps repeats the
        // move instead of losing the choice.
        KV::saveUserInt(_getRealKey(key), on ? 1 : 0);
        KV::removeSys(key);
        return on;
    }
    const auto stored = readUserInt(_getRealKey(key));
    // Only 1 means on: a stored 2 is off whatever the default, which counts only when no integer
    // can be read.
    return stored ? *stored == 1 : def;
}

void UserApiConfigs::_save(const QString &key, const Json &value)
{
    // Comes before the cache is written; otherwise the next reader could find a foreign scope and
    // wipe the value just put in.
    ensureCacheOwner();
    Caches &c = caches();
    bool currencyChanged = false;
    if (key == QLatin1String("moneycolor")) {
        // integerOf throws before the cache or the store is touched, so a refused value leaves the
        // old one in both.
        c.colorFlag = integerOf(key, value);
    } else if (key == QLatin1String("thousands")) {
        c.thousandsFlag = integerOf(key, value);
    } else if (key == QLatin1String("basecur")) {
        if (!value.is_string() && !value.is_null())
            throw UserConfigTypeError("user setting basecur is not a text");
        // Null empties the cache and, further down, removes the entry, so the next getBaseCurrency
        // falls back to CNY.
        c.baseCurrency = value.is_string() ? fromStd(value.get<std::string>()) : QString();
        currencyChanged = true;
    } else if (key == QLatin1String("mcurrency")) {
        c.mCurrencyOpened = integerOf(key, value);
        currencyChanged = true;
    } else if (key == QLatin1String("weekstart")) {
        // getWeekStart prefers "week" to "weekstart", so a leftover "week" would hide the new
        // choice.
        KV::removeUser(_getRealKey(QStringLiteral("week")));
    }

    const QString real = _getRealKey(key);
    // The value's JSON kind picks the stored type, and an object is kept as its JSON text. Lists
    // and fractions match no branch, so the stored entry stays as it was.
    if (value.is_null()) {
        KV::removeUser(real);
    } else if (value.is_object()) {
        KV::saveUserString(real, fromStd(value.dump()));
    } else if (value.is_number_integer()) {
        // One too large for 64 bits is dropped, not wrapped.
        if (const auto v = tolerantInt(value))
            KV::saveUserInt(real, *v);
    } else if (value.is_string()) {
        KV::saveUserString(real, fromStd(value.get<std::string>()));
    } else if (value.is_boolean()) {
        // A bare entry left here would be moved by getBool over the value written next.
        if (KV::containsKey(key))
            KV::removeSys(key);
        KV::saveUserBool(real, value.get<bool>());
    }
    // Follows the write because the tag switch has no cache and is read back from the store.
    publishSession();
    // Announced after the write, so a listener that reads the currency again
    // finds the new value in the store as well as in the cache.
    if (currencyChanged)
        announceBaseCurrencyChange();
}

void UserApiConfigs::saveConfigsNow(const Json &configs)
{
    if (!configs.is_object() || configs.empty())
        return;
    // The try encloses the whole loop, so the first refused entry stops it; the caller gets a log
    // line, not an exception.
    try {
        for (auto it = configs.begin(); it != configs.end(); ++it)
            _save(fromStd(it.key()), it.value());
    } catch (const UserConfigTypeError &e) {
        loge(QStringLiteral("UserApiConfigs.saveConfigs"), QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> UserApiConfigs::saveConfigs(Json configs)
{
    // The store applies each write to its in-memory view at once, so every
    // entry is written before the next one starts.
    saveConfigsNow(configs);
    co_return;
}

void UserApiConfigs::updateUserSwitch(const QString &key, int value)
{
    _save(key, Json(value));
}

void UserApiConfigs::updateExpandSubList(bool expand)
{
    _save(QStringLiteral("expandsublist"), Json(expand));
}

void UserApiConfigs::updateBaseCurrency(const QString &code)
{
    // Without this the comparison could be made with the previous user's currency. An unread cache
    // is empty and differs from a real code, so the write then goes ahead.
    ensureCacheOwner();
    if (code == caches().baseCurrency)
        return;
    _save(QStringLiteral("basecur"), Json(toStd(code)));
}

void UserApiConfigs::publishSession()
{
    SessionContext &session = SessionContext::instance();
    session.setBaseCurrency(getBaseCurrency());
    session.setTagEnabled(isTagEnabled());
    session.setMultiCurrency(isMultiCurrencyOpen());
    session.setThousandsEnabled(isThousandsEnabled());
}

// The caller must have run ensureCacheOwner. The default is cached too: for a missing entry with
// def true, 1 is kept until a save or a reset.
bool UserApiConfigs::cachedSwitch(int &cache, const QString &key, bool def)
{
    if (cache < 0)
        cache = getBool(key, def) ? 1 : 0;
    return cache == 1;
}

bool UserApiConfigs::isMultiCurrencyOpen()
{
    ensureCacheOwner();
    return cachedSwitch(caches().mCurrencyOpened, QStringLiteral("mcurrency"), false);
}

bool UserApiConfigs::isThousandsEnabled()
{
    ensureCacheOwner();
    return cachedSwitch(caches().thousandsFlag, QStringLiteral("thousands"), false);
}

bool UserApiConfigs::getMoneyColorFlag()
{
    ensureCacheOwner();
    return cachedSwitch(caches().colorFlag, QStringLiteral("moneycolor"), true);
}

QString UserApiConfigs::getBaseCurrency()
{
    ensureCacheOwner();
    Caches &c = caches();
    if (!c.baseCurrency.isEmpty())
        return c.baseCurrency;
    // An empty result does not count as cached, so the store is asked again next time.
    c.baseCurrency = getString(QStringLiteral("basecur"), QStringLiteral("CNY")).value_or(QString());
    return c.baseCurrency;
}

int UserApiConfigs::getWeekStart()
{
    // An integer "week" decides alone: 6 and 7 pass, and a 3 gives 1 without a look at
    // "weekstart".
    if (const auto week = getInt(QStringLiteral("week"))) {
        if (*week == 6 || *week == 7)
            return int(*week);
        return 1;
    }
    const QString start = getString(QStringLiteral("weekstart"), QStringLiteral("mon")).value_or(QString());
    if (start == QLatin1String("sun"))
        return 7;
    if (start == QLatin1String("sat"))
        return 6;
    return 1;
}

bool UserApiConfigs::isCouponOpen()
{
    // Applies when nobody is signed in. For a signed-in user the registration time decides:
    // 1655135999 gives on, 1655136000 gives off.
    bool def = true;
    const AccountManager &account = AccountManager::instance();
    if (account.isSignedIn() && account.user()) {
        std::optional<qint64> registered;
        try {
            if (const auto user = User::fromJson(*account.user()))
                registered = user->time;
        } catch (const std::exception &) {
            registered.reset();
        }
        // Without a registration time the user counts as registered now.
        def = registered.value_or(nowSeconds()) < kCouponDefaultOnBefore;
    }
    // A stored choice wins over the computed default.
    return getBool(QStringLiteral("couponon"), def);
}

// Read once per process, without an owner check because the entry is system-wide; a later change
// in the store is not picked up.
bool UserApiConfigs::isAcceOn()
{
    Caches &c = caches();
    if (c.accessibility < 0) {
        try {
            c.accessibility = int(KV::getSysInt(QStringLiteral("accessbility_on2"), 0).value_or(0));
        } catch (const KVTypeError &) {
            c.accessibility = 0;
        }
    }
    return c.accessibility == 1;
}
