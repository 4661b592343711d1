#pragma once
#include "core/l10n/message_tables.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The process-wide registry of message catalogues and the current locale name.
// A catalogue is registered under a verified locale name and its canonical
// form; a lookup resolves the current name against the registered names
// (with the usual fall-back forms) and keeps the last answer in a one-entry
// cache, so a text request is one comparison and one table access.
class MessageRegistry {
public:
    static MessageRegistry &instance();

    // "zh-tw" -> "zh_TW"; "C" -> "en_ISO"; names of four characters or fewer unchanged.
    static QString canonicalizedLocale(const QString &name);
    // The language part: "zh_TW" -> "zh"; "invalid" -> "in".
    static QString shortLocale(const QString &name);
    // Swaps "iw"/"he", "fil"/"tl", "id"/"in", "no"/"nb"; any other name unchanged.
    static QString deprecatedLocale(const QString &name);
    // The first of: the name, its canonical form, its short form, the swapped
    // name, swapped short form, swapped canonical form and "fallback" that is
    // available; none when no candidate is.
    static std::optional<QString> verifiedLocale(
        const QString &name, const std::function<bool(const QString &)> &isAvailable);
    // The compiled-in catalogue named exactly "en", "zh_CN", "zh_HK" or "zh_TW".
    static std::optional<CatalogueId> findExact(const QString &name);

    // Registers the catalogue matching `name`; false when none matches.
    bool initializeMessages(const QString &name);

    QString currentLocaleName() const;
    void setCurrentLocaleName(const QString &name);

    // The catalogue that answers text requests for the current locale name.
    std::optional<CatalogueId> currentCatalogue();

    QStringList registeredNames() const;
    // How many times a catalogue was added (a repeated load adds none).
    int registrationCount() const;

    bool hasLoaded() const;
    void markLoaded();

    // Back to the state of a fresh process (tests).
    void reset();

private:
    MessageRegistry() = default;

    mutable QMutex _mutex;
    bool _created = false;
    QHash<QString, CatalogueId> _catalogues;
    int _registrations = 0;
    std::optional<QString> _lastName;
    std::optional<CatalogueId> _lastCatalogue;
    QString _current = QStringLiteral("en_US");
    bool _loaded = false;
};
