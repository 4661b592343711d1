/*
 * Turns the JSON catalogue of default categories into Category trees, and maps a category's name
 * back to its place in that catalogue. languageOf() picks the language and shipped() the JSON;
 * buildAll() runs build() once per type, drawing ids from the caller's generator. Building is
 * strict and throws on a malformed catalogue, while entryOf() skips what it cannot use and returns
 * nothing when no entry matches. The keys from entryOf() are positions, so reordering the
 * catalogue changes them.
 */
#include "common/catalogue/default_category_catalogue.h"

#include "common/json/json_field.h"

#include <QFile>

const QString DefaultCategoryCatalogue::kResourcePath
    = QStringLiteral(":/catalogues/default_categories.json");

namespace {
constexpr const char *kRecord = "DefaultCategoryCatalogue";

const char *languageKey(DefaultCategoryCatalogue::Language language)
{
    // There is no default label, so a compiler can warn when a new language is left out; English
    // shares the final return.
    switch (language) {
    case DefaultCategoryCatalogue::Language::SimplifiedChinese:
        return "zh_CN";
    case DefaultCategoryCatalogue::Language::TraditionalChinese:
        return "zh_TW";
    case DefaultCategoryCatalogue::Language::English:
        break;
    }
    return "en";
}

// The name in `language`, else the English one: a catalogue that lacks a
// translation still gives every category a name.
QString nameOf(const Json &names, DefaultCategoryCatalogue::Language language)
{
    if (!names.is_object())
        throw JsonFormatError(
            QStringLiteral("%1: a name is not a map of languages").arg(QLatin1String(kRecord)));
    std::optional<QString> name = optText(names, languageKey(language), kRecord);
    // An empty translation counts as missing: with zh_TW "" and en "Food" the result is "Food". If
    // English is empty too, the catalogue is rejected.
    if (!name || name->isEmpty())
        name = optText(names, "en", kRecord);
    if (!name || name->isEmpty())
        throw JsonFormatError(QStringLiteral("%1: a category has no name").arg(QLatin1String(kRecord)));
    return *name;
}

Category make(int type, const QString &name, const std::optional<QString> &icon, const QString &userId,
    qint64 bookId, qint64 id, qint64 parentId, int level, int sort, bool editable)
{
    Category c(type);
    c.id = id;
    c.name = name;
    c.icon = icon;
    c.userid = userId;
    c.bookId = bookId;
    c.parentId = parentId;
    c.level = level;
    c.sort = sort;
    c.editable = editable ? 1 : 0;
    return c;
}
} // namespace

DefaultCategoryCatalogue::Language DefaultCategoryCatalogue::languageOf(const QString &localeTag)
{
    // replace() edits in place, hence the copy. "zh-Hant-HK" becomes the parts zh, Hant and HK, so
    // both separators are read alike.
    const QStringList parts
        = QString(localeTag).replace(QLatin1Char('-'), QLatin1Char('_')).split(QLatin1Char('_'));
    if (parts.value(0).compare(QLatin1String("zh"), Qt::CaseInsensitive) != 0)
        return Language::English;
    // Script and region may stand anywhere after the language, so each later part is tried;
    // "zh_Hant" needs no region.
    for (const QString &part : parts.mid(1)) {
        if (part.compare(QLatin1String("Hant"), Qt::CaseInsensitive) == 0
            || part.compare(QLatin1String("TW"), Qt::CaseInsensitive) == 0
            || part.compare(QLatin1String("HK"), Qt::CaseInsensitive) == 0
            || part.compare(QLatin1String("MO"), Qt::CaseInsensitive) == 0)
            return Language::TraditionalChinese;
    }
    return Language::SimplifiedChinese;
}

Json DefaultCategoryCatalogue::shipped()
{
    QFile file(kResourcePath);
    // An unreadable resource gives the same discarded value as unparsable text, so callers have
    // one failure to test for.
    if (!file.open(QIODevice::ReadOnly))
        return Json(Json::value_t::discarded);
    return parseJsonOrDiscarded(file.readAll());
}

std::vector<Category> DefaultCategoryCatalogue::build(const Json &catalogue, int type, Language language,
    const QString &userId, qint64 bookId, const std::function<qint64()> &nextId)
{
    // Any type other than 1 reads the expense list, here and in entryOf().
    const char *listKey = type == 1 ? "income" : "expense";
    const Json &list = fieldOf(catalogue, listKey);
    if (!list.is_array())
        throw JsonFormatError(
            QStringLiteral("%1: \"%2\" is not a list").arg(QLatin1String(kRecord), QLatin1String(listKey)));
    std::vector<Category> roots;
    bool fallbackSeen = false;
    for (const Json &entry : list) {
        // A missing flag means an ordinary root. The check below allows one fallback per type, and
        // the one after the loop demands it, so an empty list throws as well.
        const bool fallback = optBool(entry, "fallback", kRecord).value_or(false);
        if (fallback && fallbackSeen)
            throw JsonFormatError(QStringLiteral("%1: more than one fallback of type %2")
                                      .arg(QLatin1String(kRecord))
                                      .arg(type));
        fallbackSeen = fallbackSeen || fallback;
        // Drawn before the children, which need it as their parentId. With a counter starting at
        // 1, a root with two subcategories takes 1, then 2 and 3, and the next root takes 4.
        const qint64 rootId = nextId();
        // A root has parentId -1 and level 1, and its sort is its position in the list, counted
        // from 0.
        Category root = make(type, nameOf(fieldOf(entry, "name"), language), optText(entry, "icon", kRecord),
            userId, bookId, rootId, -1, 1, int(roots.size()), !fallback);
        const Json &subs = fieldOf(entry, "sub");
        if (!subs.is_null() && !subs.is_array())
            throw JsonFormatError(QStringLiteral("%1: \"sub\" is not a list").arg(QLatin1String(kRecord)));
        if (subs.is_array() && !subs.empty()) {
            QList<Category> children;
            // Children take the root's icon, are always editable, and number their sort from 0
            // again under each root.
            for (const Json &names : subs)
                children << make(type, nameOf(names, language), root.icon, userId, bookId, nextId(), rootId,
                    2, int(children.size()), true);
            root.subList = children;
        }
        roots.push_back(std::move(root));
    }
    if (!fallbackSeen)
        throw JsonFormatError(
            QStringLiteral("%1: no fallback of type %2").arg(QLatin1String(kRecord)).arg(type));
    return roots;
}

std::vector<Category> DefaultCategoryCatalogue::buildAll(const Json &catalogue, Language language,
    const QString &userId, qint64 bookId, const std::function<qint64()> &nextId)
{
    // Expense goes first, so its ids are drawn before the income ones. If either type throws, the
    // caller gets no list, though ids may already have been drawn.
    std::vector<Category> all = build(catalogue, 0, language, userId, bookId, nextId);
    for (Category &c : build(catalogue, 1, language, userId, bookId, nextId))
        all.push_back(std::move(c));
    return all;
}

namespace {

// Whether any language of the catalogue's names is `name`.
bool namedAs(const Json &names, const QString &name)
{
    if (!names.is_object())
        return false;
    // Only the name asked for is trimmed; the comparison is otherwise exact, including case.
    const std::string wanted = toStd(name.trimmed());
    for (auto it = names.begin(); it != names.end(); ++it)
        if (it.value().is_string() && it.value().get<std::string>() == wanted)
            return true;
    return false;
}

} // namespace

std::optional<QString> DefaultCategoryCatalogue::entryOf(
    const Json &catalogue, int type, int level, const QString &name, const std::optional<QString> &parentName)
{
    const Json &list = fieldOf(catalogue, type == 1 ? "income" : "expense");
    // A subcategory cannot be placed without its parent's name, since the same name may occur
    // under several roots.
    if (!list.is_array() || (level == 2 && !parentName))
        return std::nullopt;
    for (size_t root = 0; root < list.size(); ++root) {
        const Json &entry = list[root];
        if (!entry.is_object())
            continue;
        // The key uses the index in the full list, counting skipped entries too. The first
        // subcategory of the third expense root is "0/2/0".
        const QString rootKey = QString::number(type) + QLatin1Char('/') + QString::number(root);
        if (level != 2) {
            if (namedAs(fieldOf(entry, "name"), name))
                return rootKey;
            continue;
        }
        // A parent that matches but lacks the subcategory does not end the search; later roots are
        // still tried.
        if (!namedAs(fieldOf(entry, "name"), *parentName))
            continue;
        const Json &subs = fieldOf(entry, "sub");
        for (size_t sub = 0; subs.is_array() && sub < subs.size(); ++sub)
            if (namedAs(subs[sub], name))
                return rootKey + QLatin1Char('/') + QString::number(sub);
    }
    return std::nullopt;
}
