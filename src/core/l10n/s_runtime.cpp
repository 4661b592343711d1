// The parts of S that are not generated: loading a locale and the current instance.
#include "core/l10n/message_registry.h"
#include "core/l10n/qt_translations.h"
#include "generated/l10n/s_base.h"

#include <stdexcept>

namespace {
const S::Instance kInstance {};
}

const S::Instance &S::load(const AppLocale &locale)
{
    QString name
        = locale.countryCode && locale.countryCode->isEmpty() ? locale.languageCode : locale.toString();
    name = MessageRegistry::canonicalizedLocale(name);
    MessageRegistry &registry = MessageRegistry::instance();
    registry.initializeMessages(name);
    registry.setCurrentLocaleName(name);
    registry.markLoaded();
    // Dates and numbers follow the interface language.
    QLocale::setDefault(locale.toQLocale());
    // Qt's own dialogs speak the same language.
    QtTranslations::apply(name);
    return kInstance;
}

const S::Instance &S::current()
{
    if (!MessageRegistry::instance().hasLoaded())
        throw std::logic_error("S::current() read before any S::load()");
    return kInstance;
}
