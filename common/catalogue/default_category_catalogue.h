#pragma once

#include "common/json/json.h"
#include "common/records/category.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The categories a new default book starts with, read from the catalogue
// shipped as ":/catalogues/default_categories.json". Only QtCore, the JSON
// facade and the record: the server gives a new user the same trees.
class DefaultCategoryCatalogue {
public:
    static const QString kResourcePath;

    enum class Language { SimplifiedChinese, TraditionalChinese, English };
    // "zh_CN", "zh_Hans" and plain "zh" read simplified; "zh_TW", "zh_HK",
    // "zh_MO" and "zh_Hant…" traditional; anything else English.
    static Language languageOf(const QString &localeTag);

    // The shipped catalogue; a discarded value when it cannot be read.
    static Json shipped();

    // The roots of `type` (0 expense, 1 income) in catalogue order, each with
    // its children, named in `language`, for `userId`'s book `bookId`. Ids
    // come from `nextId`, roots before their children. The fallback root of
    // each type is not editable, as the bill's default category is looked up.
    // Throws JsonFormatError when the catalogue is not of that shape.
    static std::vector<Category> build(const Json &catalogue, int type, Language language,
        const QString &userId, qint64 bookId, const std::function<qint64()> &nextId);

    // Which shipped category a category of that type and level and name is,
    // in whichever language the catalogue names it: "type/root" for a root,
    // "type/root/sub" for a subcategory (whose parent must be the shipped
    // root of `parentName`). None for a category the catalogue has not.
    static std::optional<QString> entryOf(const Json &catalogue, int type, int level, const QString &name,
        const std::optional<QString> &parentName);

    // Both types, expense first: what a new default book is given.
    static std::vector<Category> buildAll(const Json &catalogue, Language language, const QString &userId,
        qint64 bookId, const std::function<qint64()> &nextId);
};
