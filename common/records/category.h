#pragma once

#include "common/json/json.h"

#include <QList>
#include <QString>
#include <optional>

// A category of a book: roots (level 1) and their children (level 2).
class Category {
public:
    Category() = default;
    explicit Category(int type)
        : type(type)
    {
    }

    std::optional<qint64> id;
    std::optional<QString> name;
    int type = 0; // 0 expense, 1 income
    std::optional<int> sort;
    std::optional<QString> icon;
    std::optional<QString> userid;
    std::optional<int> editable;
    std::optional<qint64> parentId = -1; // -1 for a root; a source may leave it null
    std::optional<int> level = 1;
    std::optional<QList<Category>> subList;
    qint64 bookId = -1;
    bool isSpecialType = false; // a pseudo-category standing for a bill type in statistics

    // None for a null or empty map or one without "id"; throws JsonFormatError
    // for a value of the wrong kind.
    static std::optional<Category> fromJson(const Json &map);
    Json toJson() const;
    Json toDbJson() const { return toJson(); }

    int getSubListCount() const;
    static Category buildTypedCategory(int typeCode, const QString &name, const QString &icon);
    QString toString() const;

    bool operator==(const Category &other) const;

private:
    static std::optional<Category> fromJsonAt(const Json &map, int depth);
};

// An entry of the icon library from which a category's icon is picked.
class CategoryIcon {
public:
    std::optional<QString> groupName;
    std::optional<QString> name;
    std::optional<QString> icon;

    static CategoryIcon fromJson(const Json &map);
    Json toJson() const;
    Json toDbJson() const { return toJson(); }
};
