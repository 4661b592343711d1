/*
 * Keeps the requested locale in one lazily loaded value that reads, writes and the catalogue load
 * share. None is a valid value, so a separate flag records that loading has happened.
 */
#include "core/l10n/language_provider.h"

#include "core/l10n/app_localization_delegate.h"
#include "core/l10n/language_manager.h"
#include "generated/l10n/s_base.h"

LanguageProvider &LanguageProvider::instance()
{
    static LanguageProvider provider;
    return provider;
}

std::optional<AppLocale> LanguageProvider::value()
{
    if (!_initialised) {
        _value = LanguageManager::loadAppLocale();
        _initialised = true;
    }
    return _value;
}

void LanguageProvider::setValue(const std::optional<AppLocale> &locale)
{
    // Set before applyToInterface, which reads through value(): with the flag still false that
    // read would load the locale again and overwrite the new one.
    _initialised = true;
    _value = locale;
    applyToInterface();
    emit changed();
}

void LanguageProvider::applyToInterface()
{
    const std::optional<AppLocale> requested = value();
    S::load(AppLocalizationDelegate::resolve(requested ? *requested : AppLocale::platform()));
}

void LanguageProvider::resetForTest()
{
    _initialised = false;
    _value.reset();
}
