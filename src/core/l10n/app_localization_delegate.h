#pragma once
#include "core/l10n/app_locale.h"

#include <QList>

#include "generated/l10n/s_base.h"

// What the interface asks of the text accessor for a locale: which locales it
// serves, whether one is supported, and the best-matching served locale for a
// requested one (the catalogue that a request ends in).
class AppLocalizationDelegate {
public:
    // "en", "zh_CN", "zh_HK", "zh_TW", in this order.
    static QList<AppLocale> supportedLocales();
    // Any locale whose language is one of the served languages ("en", "zh").
    static bool isSupported(const AppLocale &locale);
    static const S::Instance &load(const AppLocale &locale);
    static bool shouldReload(const AppLocalizationDelegate &) { return false; }

    // Best match of a requested locale among the served ones: exact locale,
    // then language and script, then language and country, then language
    // alone (its first served locale), then country alone, then "en".
    static AppLocale resolve(const AppLocale &requested);
};
