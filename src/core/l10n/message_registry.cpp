/*
 * Turns locale names into catalogue ids in two stages that share the fall-back search of
 * verifiedLocale. Registration tests candidates against the compiled-in names, and a later lookup
 * tests the current name's candidates against the names registered so far. The static helpers
 * touch no members and run without the lock, while the members are read and written under one
 * mutex. Setting the current name registers nothing, so a catalogue has to be registered before a
 * lookup can return it.
 */
#include "core/l10n/message_registry.h"

#include <QMutexLocker>

namespace {

// Index of the first separator after a two- or three-letter language code, or -1. "zh-TW" gives 2
// and "fil_PH" gives 3; the size checks keep the indexing inside short names.
int separatorIndex(const QString &name)
{
    if (name.size() < 3)
        return -1;
    if (name[2] == u'-' || name[2] == u'_')
        return 2;
    if (name.size() < 4)
        return -1;
    if (name[3] == u'-' || name[3] == u'_')
        return 3;
    return -1;
}

} // namespace

MessageRegistry &MessageRegistry::instance()
{
    static MessageRegistry registry;
    return registry;
}

QString MessageRegistry::canonicalizedLocale(const QString &name)
{
    if (name == u"C")
        return QStringLiteral("en_ISO");
    if (name.size() < 5)
        return name;
    const int sep = separatorIndex(name);
    if (sep == -1)
        return name;
    QString region = name.mid(sep + 1);
    // Up to three characters is taken as a country or area code and put in capitals. A longer
    // remainder keeps its case and its own separators, so "zh-Hant-TW" becomes "zh_Hant-TW".
    if (region.size() <= 3)
        region = region.toUpper();
    return name.left(sep) + u'_' + region;
}

QString MessageRegistry::shortLocale(const QString &name)
{
    if (name == u"invalid")
        return QStringLiteral("in");
    if (name.size() < 2)
        return name;
    const int sep = separatorIndex(name);
    // Without a separator only a bare code of two or three letters is lowered, "EN" to "en"; a
    // longer name comes back as it is.
    if (sep == -1)
        return name.size() < 4 ? name.toLower() : name;
    return name.left(sep).toLower();
}

QString MessageRegistry::deprecatedLocale(const QString &name)
{
    static const QHash<QString, QString> swaps = {
        { "iw", "he" },
        { "he", "iw" },
        { "fil", "tl" },
        { "tl", "fil" },
        { "id", "in" },
        { "in", "id" },
        { "no", "nb" },
        { "nb", "no" },
    };
    return swaps.value(name, name);
}

std::optional<QString> MessageRegistry::verifiedLocale(
    const QString &name, const std::function<bool(const QString &)> &isAvailable)
{
    if (isAvailable(name))
        return name;
    // The order decides which catalogue wins, from the closest form to the loosest. For "en_US"
    // with only "en" available, the canonical form fails and the short form answers. The swap
    // table holds bare language codes, so "iw_IL" reaches "he" only through the swapped short
    // form.
    const QString candidates[] = {
        canonicalizedLocale(name),
        shortLocale(name),
        deprecatedLocale(name),
        deprecatedLocale(shortLocale(name)),
        deprecatedLocale(canonicalizedLocale(name)),
        QStringLiteral("fallback"),
    };
    for (const QString &candidate : candidates)
        if (isAvailable(candidate))
            return candidate;
    return std::nullopt;
}

std::optional<CatalogueId> MessageRegistry::findExact(const QString &name)
{
    if (name == u"en")
        return CatalogueId::En;
    if (name == u"zh_CN")
        return CatalogueId::ZhCN;
    if (name == u"zh_HK")
        return CatalogueId::ZhHK;
    if (name == u"zh_TW")
        return CatalogueId::ZhTW;
    return std::nullopt;
}

bool MessageRegistry::initializeMessages(const QString &name)
{
    const auto exists = [](const QString &n) { return findExact(n).has_value(); };
    const std::optional<QString> verified = verifiedLocale(name, exists);
    if (!verified)
        return false;

    // Taken only now because the search above uses static functions alone. QMutex is not recursive
    // by default, so nothing below may call a member that locks it again.
    QMutexLocker lock(&_mutex);
    _created = true;
    if (_catalogues.contains(*verified))
        return true;
    // Both the verified name and its canonical form become keys. When they are equal, as "en" is
    // with itself, the second insert overwrites the first, and the registration still counts once.
    const QString canonical = canonicalizedLocale(*verified);
    const std::optional<QString> generated = verifiedLocale(canonical, exists);
    const std::optional<CatalogueId> catalogue = generated ? findExact(*generated) : std::nullopt;
    if (catalogue) {
        _catalogues.insert(*verified, *catalogue);
        _catalogues.insert(canonical, *catalogue);
        ++_registrations;
        // A new catalogue can change the answer for any name, not only for
        // the one just registered: forget the cached answer.
        _lastName.reset();
        _lastCatalogue.reset();
    }
    return true;
}

QString MessageRegistry::currentLocaleName() const
{
    QMutexLocker lock(&_mutex);
    return _current;
}

void MessageRegistry::setCurrentLocaleName(const QString &name)
{
    QMutexLocker lock(&_mutex);
    _current = name;
}

std::optional<CatalogueId> MessageRegistry::currentCatalogue()
{
    QMutexLocker lock(&_mutex);
    // An empty _lastName equals no name, so the first call always resolves. Comparing names also
    // makes a changed current locale miss the cache without setCurrentLocaleName having to clear
    // it.
    if (_lastName == _current)
        return _lastCatalogue;
    std::optional<CatalogueId> found;
    if (_created) {
        const auto registered = [this](const QString &n) { return _catalogues.contains(n); };
        if (const std::optional<QString> verified = verifiedLocale(_current, registered))
            found = _catalogues.value(*verified);
    }
    // A failed search is cached too, so a locale without a catalogue does not repeat it for each
    // text.
    _lastName = _current;
    _lastCatalogue = found;
    return found;
}

QStringList MessageRegistry::registeredNames() const
{
    QMutexLocker lock(&_mutex);
    QStringList names = _catalogues.keys();
    // QHash has no defined key order; sorting makes the list repeatable.
    names.sort();
    return names;
}

int MessageRegistry::registrationCount() const
{
    QMutexLocker lock(&_mutex);
    return _registrations;
}

bool MessageRegistry::hasLoaded() const
{
    QMutexLocker lock(&_mutex);
    return _loaded;
}

void MessageRegistry::markLoaded()
{
    QMutexLocker lock(&_mutex);
    _loaded = true;
}

void MessageRegistry::reset()
{
    QMutexLocker lock(&_mutex);
    _created = false;
    _catalogues.clear();
    _registrations = 0;
    // The cached answer goes together with the map, or the next lookup of the same name would
    // return a catalogue that is no longer registered.
    _lastName.reset();
    _lastCatalogue.reset();
    _current = QStringLiteral("en_US");
    _loaded = false;
}
