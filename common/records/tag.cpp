/*
 * Reads and writes tags and tag groups as JSON maps, and works out a tag's colour number. Reading
 * has two ways to fail: a map that lacks its basic keys gives none, while a value of the wrong
 * kind throws. A group reads its tags through Tag::fromJson, so both outcomes reach the group's
 * list: a none is skipped, a throw ends the whole group.
 */
#include "common/records/tag.h"

#include "common/json/json_field.h"

namespace {
constexpr const char *kTag = "Tag";
constexpr const char *kGroup = "TagGroup";

qint64 intOr(const Json &map, const char *key, const char *record, qint64 def)
{
    return optInt(map, key, record).value_or(def);
}
} // namespace

std::optional<Tag> Tag::fromJson(const Json &map)
{
    if (!map.is_object() || !map.contains("id") || !map.contains("name"))
        return std::nullopt;
    // Tested here, ahead of the typed reads, so that a "groupid" of another kind drops the tag
    // quietly instead of throwing.
    const Json &group = fieldOf(map, "groupid");
    if (!group.is_null() && !group.is_string())
        return std::nullopt;
    Tag t;
    t.id = reqText(map, "id", kTag);
    t.groupid = optText(map, "groupid", kTag);
    t.name = reqText(map, "name", kTag);
    t.sort = int(intOr(map, "sort", kTag, 0));
    t.bookId = optInt(map, "bookid", kTag);
    t.userid = reqText(map, "userid", kTag);
    t.color = optText(map, "color", kTag);
    // A tag without a status counts as 1, the same default as a newly made one, whereas the other
    // numbers fall back to 0.
    t.status = int(intOr(map, "status", kTag, 1));
    t.createtime = intOr(map, "createtime", kTag, 0);
    t.updatetime = intOr(map, "updatetime", kTag, 0);
    return t;
}

Json Tag::toJson() const
{
    Json j = Json::object();
    j["id"] = jsonOf(id);
    j["groupid"] = jsonOf(groupid);
    j["name"] = jsonOf(name);
    j["sort"] = sort;
    j["bookid"] = jsonOf(bookId);
    j["userid"] = jsonOf(userid);
    j["color"] = jsonOf(color);
    j["createtime"] = createtime;
    j["updatetime"] = updatetime;
    j["status"] = status;
    return j;
}

std::optional<quint32> Tag::getTagArgb()
{
    // Once a colour has been parsed, a later change of the color member is not looked at by this
    // object.
    if (_parsedArgb)
        return _parsedArgb;
    if (!color || color->isEmpty())
        return std::nullopt;
    QString hex = *color;
    // Six digits carry no alpha, so full opacity is put in front: "3366CC" becomes "FF3366CC" and
    // yields 0xFF3366CC. Other lengths are parsed as they stand.
    if (hex.size() == 6) {
        hex = QStringLiteral("FF") + hex;
        color = hex;
    }
    bool ok = false;
    const quint32 v = hex.toUInt(&ok, 16);
    if (!ok) // the tag editor writes hexadecimal only; anything else has no colour
        return std::nullopt;
    _parsedArgb = v;
    return _parsedArgb;
}

std::optional<TagGroup> TagGroup::fromJson(const Json &map)
{
    if (!map.is_object() || !map.contains("id") || !map.contains("name"))
        return std::nullopt;
    TagGroup g;
    // Without the key the tags member stays unset; with a null it becomes an empty list, so a
    // caller can tell the two apart.
    if (map.contains("tags")) {
        const Json &list = map["tags"];
        if (!list.is_null() && !list.is_array())
            throw JsonFormatError(QStringLiteral("TagGroup.tags is not a list: %1").arg(dumpJsonText(list)));
        QList<Tag> tags;
        for (const Json &e : list.is_array() ? list : Json::array()) {
            if (!e.is_object())
                throw JsonFormatError(
                    QStringLiteral("TagGroup.tags holds a non-map: %1").arg(dumpJsonText(e)));
            if (auto t = Tag::fromJson(e))
                tags << *t;
        }
        g.tags = tags;
    }
    g.id = reqText(map, "id", kGroup);
    g.name = optText(map, "name", kGroup);
    g.userid = reqText(map, "userid", kGroup);
    g.bookId = optInt(map, "bookid", kGroup);
    g.sort = int(intOr(map, "sort", kGroup, 0));
    g.createtime = intOr(map, "createtime", kGroup, 0);
    return g;
}

Json TagGroup::toJson() const
{
    // The tags member is left out, so writing a group and reading it back loses its list.
    Json j = Json::object();
    j["id"] = jsonOf(id);
    j["name"] = jsonOf(name);
    j["bookid"] = jsonOf(bookId);
    j["userid"] = jsonOf(userid);
    j["sort"] = sort;
    j["createtime"] = createtime;
    return j;
}

QString toString(TagMatchMode mode)
{
    return mode == TagMatchMode::any ? QStringLiteral("TagMatchMode.any")
                                     : QStringLiteral("TagMatchMode.all");
}
