#pragma once
#include <QLocale>
#include <QString>
#include <optional>

// A locale as the language choice handles it: unlike QLocale it can say
// "no country" (plain "en", plain "zh"), which the catalogue choice depends on.
struct AppLocale {
    QString languageCode;
    std::optional<QString> scriptCode;
    std::optional<QString> countryCode;

    static AppLocale of(const QString &language, const std::optional<QString> &country = std::nullopt,
        const std::optional<QString> &script = std::nullopt);
    // Parses "zh_Hant_TW", "zh-TW", "en": language, then an optional 4-letter
    // script, then an optional region.
    static AppLocale fromTag(const QString &tag);
    // The operating system's preferred interface locale.
    static AppLocale platform();

    // language, then "_" script, then "_" country, each when present.
    QString toString() const;
    // The same locale with deprecated language and country codes replaced
    // ("iw" -> "he", "BU" -> "MM").
    AppLocale normalized() const;
    QLocale toQLocale() const;

    bool operator==(const AppLocale &other) const = default;
};
