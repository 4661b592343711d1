/*
 * Registers handlers that edit a user's JSON lists in place through userList, so a later request
 * for the same user sees the change. Form fields arrive as text and are first turned into the id
 * type of the list: numbers for categories, strings for tags and groups. findById then gives a
 * pointer into the list, through which the handler writes. Only "tag/list" works on copies,
 * because it sorts and nests the records for its answer.
 */
#include "peer/api_peer.h"

#include <algorithm>

// The category and tag operations of the management pages, over the same
// per-user lists as the downloads ("categories", "tags", "tag_groups"). A
// delete check answers what a test stored in "category_checks" ({"id",
// "count", "other"}), nothing when none.

namespace {

// The comparison respects the JSON type, so the number 12 does not match "12"; callers convert the
// id first. The pointer refers into the list and must not be used after an element is added or
// erased.
Json *findById(Json &list, const Json &id)
{
    for (Json &item : list)
        if (item.contains("id") && item["id"] == id)
            return &item;
    return nullptr;
}

Json idOfCategory(const QString &text)
{
    return Json(text.toLongLong());
}

Json idOfTag(const QString &text)
{
    return Json(toStd(text));
}

// Each listed id takes its position as "sort"; an unknown id refuses all.
PeerResponse reorder(Json &list, const Json &ids, Json (*idOf)(const Json &))
{
    if (!ids.is_array())
        return apiError(400, QStringLiteral("参数错误"));
    // A separate pass checks the ids before anything is written, so a refused request leaves the
    // old order whole.
    for (const Json &id : ids)
        if (!findById(list, idOf(id)))
            return apiError(404, QStringLiteral("数据不存在"));
    int position = 0;
    // For [3, 1], item 3 gets sort 0 and item 1 gets 1. Items not listed keep their sort, and an
    // id listed twice ends with its later position.
    for (const Json &id : ids)
        (*findById(list, idOf(id)))["sort"] = position++;
    return apiOk();
}

// Accepts category ids sent as strings too: "12" becomes 12, to match the stored numbers.
Json asCategoryId(const Json &id)
{
    return id.is_string() ? Json(QString::fromStdString(id.get<std::string>()).toLongLong()) : id;
}

Json asTagId(const Json &id)
{
    return id;
}

// A missing sort counts as 0. Used with stable_sort, so equal items keep their stored order.
bool bySort(const Json &a, const Json &b)
{
    return a.value("sort", 0) < b.value("sort", 0);
}

} // namespace

void ApiPeer::installCategoryTagOperations()
{
    on("category/submitmultiple", true, [this](Call &c) {
        const Json icons = parseJsonOrDiscarded(c.field("v"));
        if (!icons.is_array())
            return apiError(400, QStringLiteral("参数错误"));
        Json &cats = userList(c.userId, "categories");
        // Without a bookid or parentid the value is -1, the same default the duplicate check below
        // assumes for stored categories lacking the field.
        const qint64 book = c.has("bookid") ? c.field("bookid").toLongLong() : -1;
        const qint64 parent = c.has("parentid") ? c.field("parentid").toLongLong() : -1;
        const int type = c.field("t").toInt();
        Json created = Json::array();
        Json repeats = Json::array();
        for (const Json &icon : icons) {
            // A duplicate has the same book, type, parent and name. Since created categories join
            // cats inside the loop, a name given twice in one request is created once and then
            // reported as a repeat.
            const bool known = std::any_of(cats.begin(), cats.end(), [&](const Json &cat) {
                return cat.value("bookid", qint64(-1)) == book && cat.value("type", 0) == type
                    && cat.value("parentid", qint64(-1)) == parent
                    && cat["name"] == icon.value("name", Json());
            });
            if (known) {
                repeats.push_back(icon);
                continue;
            }
            // A positive parent makes a level 2 category; otherwise it is level 1. The sort is the
            // list's size before the insertion, so with four categories stored the new one gets 4.
            Json cat { { "id", _nextId++ }, { "name", icon.value("name", Json("")) }, { "type", type },
                { "sort", int(cats.size()) }, { "icon", icon.value("icon", Json("")) },
                { "userid", toStd(c.userId) }, { "parentid", parent }, { "editable", 1 },
                { "level", parent > 0 ? 2 : 1 }, { "bookid", book } };
            cats.push_back(cat);
            created.push_back(cat);
        }
        return apiOk(Json { { "list", created }, { "repeats", repeats } });
    });
    on("category/reorder2", true, [this](Call &c) {
        return reorder(userList(c.userId, "categories"), parseJsonOrDiscarded(c.field("v")), asCategoryId);
    });
    // Shared by the two moves below: sets the parent and derives the level from it, so the two
    // fields stay in step.
    auto reparent = [this](Call &c, bool toRoot) {
        Json *cat = findById(userList(c.userId, "categories"), idOfCategory(c.field("did")));
        if (!cat)
            return apiError(404, QStringLiteral("分类不存在"));
        const qint64 parent = c.has("parentid") && !toRoot ? c.field("parentid").toLongLong() : -1;
        // The parent is checked before the category is touched; -1 stands for no parent and is not
        // looked up.
        if (parent > 0 && !findById(userList(c.userId, "categories"), Json(parent)))
            return apiError(404, QStringLiteral("分类不存在"));
        (*cat)["parentid"] = parent;
        (*cat)["level"] = parent > 0 ? 2 : 1;
        return apiOk(*cat);
    };
    // Without a parentid the category moves to the top level, with parent -1 and level 1.
    on("category/changelevel", true, [reparent](Call &c) { return reparent(c, false); });
    on("category/movesubcate", true, [reparent](Call &c) {
        // Here a missing parentid is refused, where reparent would otherwise move the category to
        // the top level.
        if (!c.has("parentid"))
            return apiError(400, QStringLiteral("参数错误"));
        return reparent(c, false);
    });
    on("category/deletecheckv2", true, [this](Call &c) {
        for (const Json &check : userList(c.userId, "category_checks"))
            if (check["id"] == idOfCategory(c.field("did")))
                return apiOk(
                    Json { { "count", check.value("count", 0) }, { "other", check.value("other", 0) } });
        return apiOk(Json { { "count", 0 }, { "other", 0 } });
    });
    on("category/deletev2", true, [this](Call &c) {
        Json &cats = userList(c.userId, "categories");
        // The replacement category only has to exist; nothing is moved to it here.
        if (c.has("newcateid") && !findById(cats, idOfCategory(c.field("newcateid"))))
            return apiError(404, QStringLiteral("新分类不存在"));
        for (auto it = cats.begin(); it != cats.end(); ++it)
            if ((*it)["id"] == idOfCategory(c.field("did"))) {
                // Erasing invalidates the iterator, so the handler returns at once.
                cats.erase(it);
                return apiOk(Json { { "v", 1 } });
            }
        // An unknown id is no error: the answer succeeds with v 0 instead of 1.
        return apiOk(Json { { "v", 0 } });
    });

    // Groups in their order, each with its tags in theirs; the tags of no
    // stored group come last in a group without an id.
    on("tag/list", true, [this](Call &c) {
        // Groups and tags are copied so that neither the sorting nor the nested "tags" arrays end
        // up in the stored lists.
        Json groups = userList(c.userId, "tag_groups");
        std::stable_sort(groups.begin(), groups.end(), bySort);
        Json tags = userList(c.userId, "tags");
        std::stable_sort(tags.begin(), tags.end(), bySort);
        Json ungrouped = Json::array();
        for (const Json &t : tags) {
            const Json group = t.value("groupid", Json());
            // Covers tags with no group id, a null one, or one that names no stored group.
            if (group.is_null() || !findById(groups, group))
                ungrouped.push_back(t);
        }
        for (Json &g : groups) {
            g["tags"] = Json::array();
            for (const Json &t : tags)
                if (t.contains("groupid") && t["groupid"] == g["id"])
                    g["tags"].push_back(t);
        }
        // Added after the loop above, which would otherwise reset its tags, and left out when
        // there is nothing to put in it.
        if (!ungrouped.empty())
            groups.push_back(
                Json { { "id", "" }, { "name", "" }, { "userid", toStd(c.userId) }, { "tags", ungrouped } });
        return apiOk(Json { { "list", groups } });
    });
    on("tag/submittag", true, [this](Call &c) {
        const Json v = parseJsonOrDiscarded(c.field("v"));
        // The three keys must be present, but a null groupid passes and leaves the tag ungrouped.
        if (!v.is_object() || !v.contains("name") || !v.contains("groupid") || !v.contains("color"))
            return apiError(400, QStringLiteral("参数错误"));
        Json &tags = userList(c.userId, "tags");
        // With "did" an existing tag is edited and its id and sort stay; without it a new one is
        // created.
        if (c.has("did")) {
            Json *t = findById(tags, idOfTag(c.field("did")));
            if (!t)
                return apiError(404, QStringLiteral("标签不存在"));
            (*t)["groupid"] = v["groupid"];
            (*t)["name"] = v["name"];
            (*t)["color"] = v["color"];
            return apiOk(*t);
        }
        // The prefix makes the id a string, as idOfTag expects: counter value 50 gives "t50".
        Json t { { "id", toStd(QStringLiteral("t%1").arg(_nextId++)) }, { "groupid", v["groupid"] },
            { "name", v["name"] }, { "sort", int(tags.size()) }, { "bookid", -1 },
            { "userid", toStd(c.userId) }, { "color", v["color"] }, { "createtime", 1700000000 },
            { "updatetime", 1700000000 }, { "status", 1 } };
        tags.push_back(t);
        return apiOk(t);
    });
    on("tag/submitgroup", true, [this](Call &c) {
        Json &groups = userList(c.userId, "tag_groups");
        // Same split as for tags, but "v" is the plain group name rather than JSON.
        if (c.has("did")) {
            Json *g = findById(groups, idOfTag(c.field("did")));
            if (!g)
                return apiError(404, QStringLiteral("分组不存在"));
            (*g)["name"] = toStd(c.field("v"));
            return apiOk(*g);
        }
        Json g { { "id", toStd(QStringLiteral("g%1").arg(_nextId++)) }, { "name", toStd(c.field("v")) },
            { "bookid", -1 }, { "userid", toStd(c.userId) }, { "sort", int(groups.size()) },
            { "createtime", 1700000000 } };
        groups.push_back(g);
        return apiOk(g);
    });
    on("tag/archivetag", true, [this](Call &c) {
        Json *t = findById(userList(c.userId, "tags"), idOfTag(c.field("did")));
        if (!t)
            return apiError(404, QStringLiteral("标签不存在"));
        (*t)["status"] = t->value("status", 1) == 2 ? 1 : 2;
        return apiOk(*t);
    });
    on("tag/deletegroup", true, [this](Call &c) {
        Json &groups = userList(c.userId, "tag_groups");
        const Json id = idOfTag(c.field("did"));
        const auto it
            = std::find_if(groups.begin(), groups.end(), [&](const Json &g) { return g["id"] == id; });
        if (it == groups.end())
            return apiError(404, QStringLiteral("分组不存在"));
        groups.erase(it);
        // Tags of the deleted group are kept and lose their group id, so "tag/list" shows them in
        // the group without an id.
        for (Json &t : userList(c.userId, "tags"))
            if (t.value("groupid", Json()) == id)
                t["groupid"] = nullptr;
        return apiOk();
    });
    on("tag/reordertag", true, [this](Call &c) {
        return reorder(userList(c.userId, "tags"), parseJsonOrDiscarded(c.field("v")), asTagId);
    });
    on("tag/reordergroup", true, [this](Call &c) {
        return reorder(userList(c.userId, "tag_groups"), parseJsonOrDiscarded(c.field("v")), asTagId);
    });
}
