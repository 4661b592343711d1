#pragma once
#include "core/l10n/app_locale.h"

#include <QString>
#include <functional>
#include <optional>

// The system-scope settings the language choice keeps. The settings store is
// wired in at start-up; until then (and in tests) an in-memory map stands in.
struct LanguageSettingsStore {
    std::function<std::optional<QString>(const QString &key)> getSysString;
    // A value of none removes the key.
    std::function<void(const QString &key, const std::optional<QString> &value)> saveSysString;
};

// The app locale: the stored choice when it is supported, else the platform
// locale when it is supported, else simplified Chinese.
class LanguageManager {
public:
    static inline const QString kLanguageKey = QStringLiteral("app_language");
    static inline const QString kScriptKey = QStringLiteral("app_intl_script_code");
    static inline const QString kCountryKey = QStringLiteral("app_intl_country_code");

    // Computed from the settings and the platform locale on every call.
    static AppLocale loadAppLocale();
    // The cached app locale, computed on first use.
    static AppLocale getCurrentLocaleNoneNull();
    // Applies a new choice: cache, catalogue load, settings, window title.
    static void setCurrentLocale(const AppLocale &locale);

    // What a language page does with the user's pick: a supported locale is
    // applied and published; otherwise nothing changes and the toast text
    // ("not_support", ":" and the locale) comes back.
    static std::optional<QString> chooseLanguage(const AppLocale &locale);
    // The choices the language pages offer.
    static QList<AppLocale> offeredLocales();

    static void setSettingsStore(LanguageSettingsStore store);
    static void setPlatformLocaleSource(std::function<AppLocale()> source);
    static void setWindowTitleSink(std::function<void(const QString &)> sink);
    // Forgets the cached locale and every injected hook (tests).
    static void resetForTest();
};
