#pragma once
#include "core/l10n/language_manager.h"
#include "core/l10n/language_provider.h"
#include "core/l10n/message_registry.h"
#include "core/l10n/qt_translations.h"

#include <QLocale>

// Gives a test a fresh text accessor state (no catalogue registered, locale
// name "en_US", no cached app locale, Qt's own texts in English) and puts the
// process back as it found it afterwards, default QLocale included, so other
// suites are not affected.
class TextStateGuard {
public:
    TextStateGuard()
        : _locale(QLocale())
    {
        resetAll();
    }
    ~TextStateGuard()
    {
        resetAll();
        QLocale::setDefault(_locale);
    }
    TextStateGuard(const TextStateGuard &) = delete;
    TextStateGuard &operator=(const TextStateGuard &) = delete;

private:
    static void resetAll()
    {
        MessageRegistry::instance().reset();
        LanguageManager::resetForTest();
        LanguageProvider::instance().resetForTest();
        // Qt's own texts back to its English.
        QtTranslations::apply(QStringLiteral("en"));
    }
    QLocale _locale;
};
