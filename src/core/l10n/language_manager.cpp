/*
 * Decides which locale the app uses and applies changes to it. A read returns the cached locale or
 * computes one from the settings, then the platform. A user's pick goes through chooseLanguage(),
 * which checks it, has setCurrentLocale() update cache, catalogue, settings and title, and then
 * publishes it. All of this shares one process-wide state, whose hooks can be replaced.
 */
#include "core/l10n/language_manager.h"

#include "core/l10n/app_localization_delegate.h"
#include "core/l10n/language_provider.h"
#include "generated/l10n/s/app.h"
#include "generated/l10n/s/not.h"
#include "generated/l10n/s_base.h"

#include <QHash>

namespace {

struct State {
    std::optional<AppLocale> cached;
    LanguageSettingsStore store;
    std::function<AppLocale()> platform;
    std::function<void(const QString &)> windowTitle;
    QHash<QString, QString> memory; // stands in for the settings store until one is wired
};

State &state()
{
    static State s;
    return s;
}

// An absent key gives none, which for country and script means that the locale has no such part.
std::optional<QString> readSetting(const QString &key)
{
    State &s = state();
    if (s.store.getSysString)
        return s.store.getSysString(key);
    if (!s.memory.contains(key))
        return std::nullopt;
    return s.memory.value(key);
}

void writeSetting(const QString &key, const std::optional<QString> &value)
{
    State &s = state();
    if (s.store.saveSysString) {
        s.store.saveSysString(key, value);
        return;
    }
    // Removing on none matters: after a switch from "zh_CN" to "en", a leftover "CN" would be read
    // back as "en_CN".
    if (value)
        s.memory.insert(key, *value);
    else
        s.memory.remove(key);
}

AppLocale platformLocale()
{
    return state().platform ? state().platform() : AppLocale::platform();
}

} // namespace

AppLocale LanguageManager::loadAppLocale()
{
    const std::optional<QString> language = readSetting(kLanguageKey);
    // Country and script are read only along with a stored language; they are never combined with
    // the platform's language.
    if (language && !language->isEmpty()) {
        const AppLocale stored = AppLocale::of(*language, readSetting(kCountryKey), readSetting(kScriptKey));
        if (AppLocalizationDelegate::isSupported(stored))
            return stored;
    }
    const AppLocale platform = platformLocale();
    if (AppLocalizationDelegate::isSupported(platform))
        return platform;
    return AppLocale::of("zh", QStringLiteral("CN"));
}

AppLocale LanguageManager::getCurrentLocaleNoneNull()
{
    State &s = state();
    if (!s.cached)
        s.cached = loadAppLocale();
    return *s.cached;
}

// Does not check support itself; chooseLanguage() does that first. The cache keeps the locale as
// given, while the settings receive its normalized codes.
void LanguageManager::setCurrentLocale(const AppLocale &locale)
{
    State &s = state();
    s.cached = locale;
    S::load(locale);
    const AppLocale normalized = locale.normalized();
    writeSetting(kLanguageKey, normalized.languageCode);
    writeSetting(kCountryKey, normalized.countryCode);
    writeSetting(kScriptKey, normalized.scriptCode);
    // Comes after S::load() so that the title is fetched once the new locale has been loaded.
    if (s.windowTitle)
        s.windowTitle(S::app_name());
}

std::optional<QString> LanguageManager::chooseLanguage(const AppLocale &locale)
{
    if (!AppLocalizationDelegate::isSupported(locale))
        return S::not_support() + u':' + locale.toString();
    setCurrentLocale(locale);
    // Published last, when cache, catalogue and settings already hold the new locale.
    LanguageProvider::instance().setValue(locale);
    return std::nullopt;
}

QList<AppLocale> LanguageManager::offeredLocales()
{
    return { AppLocale::of("en"), AppLocale::of("zh", QStringLiteral("CN")),
        AppLocale::of("zh", QStringLiteral("TW")), AppLocale::of("zh", QStringLiteral("HK")) };
}

// Neither clears the cached locale nor copies values from the in-memory map, so wire the store
// before the locale is first asked for.
void LanguageManager::setSettingsStore(LanguageSettingsStore store)
{
    state().store = std::move(store);
}

void LanguageManager::setPlatformLocaleSource(std::function<AppLocale()> source)
{
    state().platform = std::move(source);
}

void LanguageManager::setWindowTitleSink(std::function<void(const QString &)> sink)
{
    state().windowTitle = std::move(sink);
}

void LanguageManager::resetForTest()
{
    state() = State {};
}
