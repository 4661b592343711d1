/*
 * Converts locales between tags, separate language, script and country parts, and QLocale.
 * fromTag() does the parsing, and platform() feeds it the system's language tag. An absent script
 * or country stays an empty optional, which equality treats as different from a present one.
 * normalized() swaps codes through two lookup tables and returns a copy.
 */
#include "core/l10n/app_locale.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace {

QString replacedLanguage(const QString &code)
{
    static const QHash<QString, QString> swaps = {
        { "in", "id" },
        { "iw", "he" },
        { "ji", "yi" },
        { "jw", "jv" },
        { "mo", "ro" },
    };
    // The second argument is the fallback, so a code outside the table comes back unchanged.
    return swaps.value(code, code);
}

QString replacedCountry(const QString &code)
{
    static const QHash<QString, QString> swaps = {
        { "BU", "MM" },
        { "DD", "DE" },
        { "FX", "FR" },
        { "TP", "TL" },
        { "YD", "YE" },
        { "ZR", "CD" },
    };
    return swaps.value(code, code);
}

} // namespace

AppLocale AppLocale::of(
    const QString &language, const std::optional<QString> &country, const std::optional<QString> &script)
{
    return AppLocale { language, script, country };
}

// "en_US.UTF-8" is cut to "en_US" and gives language "en" and country "US". Parts after the
// country are ignored, and an empty tag gives an empty language code.
AppLocale AppLocale::fromTag(const QString &tag)
{
    QString t = tag;
    const int dot = t.indexOf(u'.'); // "en_US.UTF-8"
    if (dot >= 0)
        t.truncate(dot);
    const int at = t.indexOf(u'@');
    if (at >= 0)
        t.truncate(at);
    QStringList parts = t.split(QRegularExpression("[-_]"), Qt::SkipEmptyParts);
    AppLocale locale;
    if (parts.isEmpty())
        return locale;
    locale.languageCode = parts.takeFirst();
    // Length alone tells a script from a country: "Hant" has four characters, "TW" two.
    if (!parts.isEmpty() && parts.first().size() == 4) {
        locale.scriptCode = parts.takeFirst();
    }
    if (!parts.isEmpty())
        locale.countryCode = parts.takeFirst();
    return locale;
}

AppLocale AppLocale::platform()
{
    const QLocale system = QLocale::system();
    const QStringList ui = system.uiLanguages();
    // The first entry is the user's top preference; the system locale's name serves when the list
    // is empty.
    return fromTag(ui.isEmpty() ? system.name() : ui.first());
}

QString AppLocale::toString() const
{
    QString out = languageCode;
    if (scriptCode)
        out += u'_' + *scriptCode;
    if (countryCode)
        out += u'_' + *countryCode;
    return out;
}

AppLocale AppLocale::normalized() const
{
    AppLocale out = *this;
    out.languageCode = replacedLanguage(languageCode);
    if (countryCode)
        out.countryCode = replacedCountry(*countryCode);
    return out;
}

QLocale AppLocale::toQLocale() const
{
    QString tag = languageCode;
    if (scriptCode && !scriptCode->isEmpty())
        tag += u'-' + *scriptCode;
    if (countryCode && !countryCode->isEmpty())
        tag += u'-' + *countryCode;
    return QLocale(tag);
}
