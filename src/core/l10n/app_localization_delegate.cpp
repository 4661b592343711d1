/*
 * Matches requested locales against a short served list. isSupported() compares languages only,
 * while resolve() goes from the strictest match to the loosest and returns a served locale for any
 * input.
 */
#include "core/l10n/app_localization_delegate.h"

#include "generated/l10n/s_base.h"

// Order matters to resolve(): the first entry is its final fallback, and the first "zh" entry
// answers Chinese requests with no better match.
QList<AppLocale> AppLocalizationDelegate::supportedLocales()
{
    return { AppLocale::of("en"), AppLocale::of("zh", QStringLiteral("CN")),
        AppLocale::of("zh", QStringLiteral("HK")), AppLocale::of("zh", QStringLiteral("TW")) };
}

bool AppLocalizationDelegate::isSupported(const AppLocale &locale)
{
    for (const AppLocale &supported : supportedLocales())
        if (supported.languageCode == locale.languageCode)
            return true;
    return false;
}

const S::Instance &AppLocalizationDelegate::load(const AppLocale &locale)
{
    return S::load(locale);
}

// "zh_Hant_TW" has no exact or script match, since the served locales carry no script, and ends at
// "zh_TW" by country. "zh_SG" falls to "zh_CN" by language, and "fr_FR" to "en".
AppLocale AppLocalizationDelegate::resolve(const AppLocale &requested)
{
    const QList<AppLocale> supported = supportedLocales();
    for (const AppLocale &s : supported)
        if (s == requested)
            return s;
    if (requested.scriptCode)
        for (const AppLocale &s : supported)
            if (s.languageCode == requested.languageCode && s.scriptCode == requested.scriptCode)
                return s;
    if (requested.countryCode)
        for (const AppLocale &s : supported)
            if (s.languageCode == requested.languageCode && s.countryCode == requested.countryCode)
                return s;
    for (const AppLocale &s : supported)
        if (s.languageCode == requested.languageCode)
            return s;
    if (requested.countryCode)
        for (const AppLocale &s : supported)
            if (s.countryCode == requested.countryCode)
                return s;
    return supported.first();
}
