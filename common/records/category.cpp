/*
 * Reads categories with their nested sublists, writes them back flat, and builds the
 * pseudo-categories used for bill types. fromJson() starts fromJsonAt() at depth 0, which calls
 * itself once for each sublist entry with the depth raised by one. An entry that is no category is
 * skipped, but a value of the wrong kind throws and ends the reading of the whole tree.
 * CategoryIcon has its own small reader and writer.
 */
#include "common/records/category.h"

#include "common/json/json_field.h"

namespace {
constexpr const char *kCat = "Category";
// Categories have two levels; sublists nested deeper than this are no
// category tree, and reading them would recurse once per level.
constexpr int kMaxSublistDepth = 16;
} // namespace

std::optional<Category> Category::fromJson(const Json &map)
{
    return fromJsonAt(map, 0);
}

std::optional<Category> Category::fromJsonAt(const Json &map, int depth)
{
    if (!map.is_object() || map.empty() || !map.contains("id"))
        return std::nullopt;
    Category c;
    if (map.contains("sublist")) {
        const Json &list = map["sublist"];
        // A sublist that is present must be a list; even null throws.
        if (!list.is_array())
            throw JsonFormatError(QStringLiteral("Category.sublist is not a list: %1")
                                      .arg(jsonNestsDeeperThan(list) ? QStringLiteral("(too deep)")
                                                                     : dumpJsonText(list).left(200)));
        // Checked before the entries are looked at, so an empty list counts too. A category at
        // depth 15 may still have a sublist; its children, at depth 16, may not.
        if (depth >= kMaxSublistDepth)
            throw JsonFormatError(
                QStringLiteral("Category.sublist nested deeper than %1 levels").arg(kMaxSublistDepth));
        QList<Category> subs;
        for (const Json &e : list)
            if (auto sub = fromJsonAt(e, depth + 1))
                subs << *sub;
        // An empty sublist is stored as an empty list, which operator== tells apart from a missing
        // one.
        c.subList = subs;
    }
    c.bookId = linkOf(map, "bookid", kCat);
    c.type = reqInt<int>(map, "type", kCat);
    // Missing and null both give 1, so a category is editable unless the source says otherwise.
    const auto editable = optInt(map, "editable", kCat);
    c.editable = editable ? int(*editable) : 1;
    // A missing parentid makes a root (-1), while an explicit null stays none. The level below
    // works alike: missing keeps the default 1, null clears it.
    c.parentId = map.contains("parentid") ? optInt(map, "parentid", kCat) : std::optional<qint64>(-1);
    if (map.contains("level")) {
        const auto level = optInt(map, "level", kCat);
        c.level = level ? std::optional<int>(int(*level)) : std::nullopt;
    }
    c.id = optInt(map, "id", kCat);
    if (const auto sort = optInt(map, "sort", kCat))
        c.sort = int(*sort);
    c.name = optText(map, "name", kCat);
    c.icon = optText(map, "icon", kCat);
    c.userid = optText(map, "userid", kCat);
    return c;
}

// Neither subList nor isSpecialType is written, so a category read back from this map has no
// children and is not special.
Json Category::toJson() const
{
    Json j = Json::object();
    j["id"] = jsonOf(id);
    j["name"] = jsonOf(name);
    j["type"] = type;
    j["sort"] = jsonOf(sort);
    j["icon"] = jsonOf(icon);
    j["userid"] = jsonOf(userid);
    j["parentid"] = jsonOf(parentId);
    j["editable"] = jsonOf(editable);
    j["level"] = jsonOf(level);
    j["bookid"] = bookId;
    return j;
}

// Only a root, with level 1 and parent -1, reports its children. A category whose parentId is none
// gives 0 even when its subList is filled.
int Category::getSubListCount() const
{
    if (level == 1 && parentId == -1)
        return subList ? int(subList->size()) : 0;
    return 0;
}

// The type code serves as both id and type: code 20 gives id 20 and type 20. Such ids share the
// number range of ordinary ones, so isSpecialType is what tells them apart.
Category Category::buildTypedCategory(int typeCode, const QString &name, const QString &icon)
{
    Category c(typeCode);
    c.id = typeCode;
    c.name = name;
    c.icon = icon;
    c.editable = 0;
    c.parentId = -1;
    c.level = 1;
    c.isSpecialType = true;
    return c;
}

namespace {
template<typename T> QString textOf(const std::optional<T> &v)
{
    if (!v)
        return QStringLiteral("null");
    if constexpr (std::is_same_v<T, QString>)
        return *v;
    else
        return QString::number(*v);
}
} // namespace

QString Category::toString() const
{
    // All values go into a single arg() call, so a name that itself contains "%3" is not filled in
    // by a later value.
    return QStringLiteral("id=%1;name=%2;level=%3;parent_id=%4;sort=%5;bookid=%6;type=%7")
        .arg(textOf(id), textOf(name), textOf(level), textOf(parentId), textOf(sort), QString::number(bookId),
            QString::number(type));
}

bool Category::operator==(const Category &o) const
{
    return id == o.id && name == o.name && type == o.type && sort == o.sort && icon == o.icon
        && userid == o.userid && editable == o.editable && parentId == o.parentId && level == o.level
        && subList == o.subList && bookId == o.bookId && isSpecialType == o.isSpecialType;
}

CategoryIcon CategoryIcon::fromJson(const Json &map)
{
    CategoryIcon c;
    const char *rec = "CategoryIcon";
    // "group" wins when it is not null, otherwise "groupname" is read. toJson() writes only
    // "groupname", which this reader accepts again.
    c.groupName
        = fieldOf(map, "group").is_null() ? optText(map, "groupname", rec) : optText(map, "group", rec);
    c.name = optText(map, "name", rec);
    c.icon = optText(map, "icon", rec);
    return c;
}

Json CategoryIcon::toJson() const
{
    Json j = Json::object();
    j["icon"] = jsonOf(icon);
    if (groupName)
        j["groupname"] = groupName->toStdString();
    if (name)
        j["name"] = name->toStdString();
    return j;
}
