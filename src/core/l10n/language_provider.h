#pragma once
#include "core/l10n/app_locale.h"

#include <QObject>
#include <optional>

// The locale the interface asks for. Setting it loads the best-matching
// catalogue and then tells every page through `changed`, so pages rebuild
// their texts in the new language.
class LanguageProvider : public QObject {
    Q_OBJECT
public:
    static LanguageProvider &instance();

    // First read: the app locale (LanguageManager::loadAppLocale).
    std::optional<AppLocale> value();
    void setValue(const std::optional<AppLocale> &locale);
    // Loads the catalogue that the current value resolves to (the platform
    // locale's when the value is none); start-up calls this once.
    void applyToInterface();

    void resetForTest();

signals:
    void changed();

private:
    LanguageProvider() = default;
    bool _initialised = false;
    std::optional<AppLocale> _value;
};
