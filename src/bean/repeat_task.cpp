/*
 * Converts repeating tasks between JSON and nested records: a RepeatTask holds RepeatTaskData,
 * which in turn holds a RepeatConfig and perhaps a RepeatEnd. Reading works from the outside in,
 * and an error thrown by an inner reader passes through to the caller of RepeatTask::fromJson.
 * Writing a task goes through toMap, where the two public forms differ only in how "data" is
 * stored.
 */
#include "bean/repeat_task.h"

#include "bean/json_fields.h"
#include "bean/json_utils.h"

namespace {

// The pointer refers into `map`, so it is good only as long as that map lives and is not changed.
const Json *objectOrNone(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    if (!it->is_object())
        throw JsonFormatError(QStringLiteral("%1 is not a map").arg(QLatin1String(key)));
    return &*it;
}

Json valueOf(const Json &map, const char *key)
{
    // Looking up a missing key with [] on a const Json is not allowed, hence the test first.
    return map.contains(key) ? map[key] : Json(nullptr);
}

} // namespace

RepeatConfig RepeatConfig::fromJson(const Json &map)
{
    RepeatConfig c;
    c.type = requireText(map, "RepeatConfig", "type");
    const Json values = valueOf(map, "value");
    // An absent or null "value" is accepted and leaves the list empty.
    if (values.is_null())
        return c;
    if (!values.is_array())
        throw JsonFormatError(QStringLiteral("RepeatConfig: value is not a list"));
    for (const Json &v : values) {
        // Mixed elements all become text: ["1", 15] gives "1" and "15". Strings are taken directly
        // because dump would put quotes around them.
        if (v.is_string())
            c.value << fromStd(v.get<std::string>());
        else if (v.is_number_float())
            c.value << doubleToText(v.get<double>());
        else
            c.value << fromStd(v.dump());
    }
    return c;
}

Json RepeatConfig::toJson() const
{
    return Json { { "type", toStd(type) }, { "value", optJson(std::optional<QStringList>(value)) } };
}

std::optional<RepeatEnd> RepeatEnd::fromJson(const Json &map)
{
    if (!map.is_object())
        return std::nullopt;
    RepeatEnd e;
    e.date = readText(map, "date");
    e.count = int(readInt(map, "count").value_or(0));
    return e;
}

Json RepeatEnd::toJson() const
{
    return Json { { "date", optJson(date) }, { "count", count } };
}

RepeatTaskData RepeatTaskData::fromJson(const Json &map)
{
    RepeatTaskData d;
    // The category may arrive as a map or as JSON text; string_to_map reduces both to a map, and
    // an empty list to null, before Category sees it.
    d.category = Category::fromJson(string_to_map(valueOf(map, "category")));
    if (const Json *end = objectOrNone(map, "end"))
        d.end = RepeatEnd::fromJson(*end);
    // Unlike "end", "repeat" is required. Absent and null both reach the throw below, while any
    // other non-map has already thrown inside objectOrNone.
    const Json *repeat = objectOrNone(map, "repeat");
    if (!repeat)
        throw JsonFormatError(QStringLiteral("RepeatTaskData: repeat must be a map"));
    d.repeat = RepeatConfig::fromJson(*repeat);
    d.images = parseJsonImages(map);
    // Absent amounts read as 0, and the text "12.5" gives 12.5. Text that is not a number also
    // gives 0, but a boolean or a list throws.
    d.money = parseAsDouble(valueOf(map, "money"));
    d.fee = parseAsDouble(valueOf(map, "fee"));
    d.billflag = int(readInt(map, "billflag").value_or(0));
    d.tags = parseJsonTags(map);
    d.start = readText(map, "start");
    d.cateid = readInt(map, "cateid");
    d.fromid = readInt(map, "fromid");
    d.targetid = readInt(map, "targetid");
    d.remark = readText(map, "remark");
    d.bookid = readInt(map, "bookid");
    d.time = readText(map, "time");
    d.currency = readText(map, "currency");
    return d;
}

Json RepeatTaskData::toJson() const
{
    // Each element is a pair that starts with a string, so Json builds a map from the list and not
    // an array.
    return Json {
        { "start", optJson(start) },
        { "end", end ? end->toJson() : Json(nullptr) },
        { "repeat", repeat ? repeat->toJson() : Json(nullptr) },
        { "cateid", optJson(cateid) },
        { "fromid", optJson(fromid) },
        { "targetid", optJson(targetid) },
        { "remark", optJson(remark) },
        { "images", optJson(images) },
        { "bookid", optJson(bookid) },
        { "money", money },
        { "fee", fee },
        { "time", optJson(time) },
        { "category", category ? category->toJson() : Json(nullptr) },
        { "billflag", billflag },
        { "tags", optJson(tags) },
        { "currency", optJson(currency) },
    };
}

RepeatTask RepeatTask::fromJson(const Json &map)
{
    if (!map.is_object())
        throw JsonFormatError(QStringLiteral("RepeatTask: not a map"));
    RepeatTask t;
    // In a database row "data" is JSON text, from the server a map; both become a map here. Null
    // or an empty list leaves `t.data` unset.
    const Json details = string_to_map(valueOf(map, "data"));
    if (details.is_object())
        t.data = RepeatTaskData::fromJson(details);
    // Both checks must stay ahead of the *readInt below, which dereferences the result without
    // testing it.
    requireKeys(map, "RepeatTask", { "type" });
    requireNonNull(map, "RepeatTask", { "type" });
    t.type = int(*readInt(map, "type"));
    t.taskId = readInt(map, "id");
    t.createInSec = readInt(map, "createtime");
    t.updateInSec = readInt(map, "updatetime");
    t.count = narrowInt(readInt(map, "count"));
    t.status = narrowInt(readInt(map, "status"));
    t.packId = readInt(map, "packid");
    t.userId = readText(map, "userid");
    return t;
}

// With `dataAsText` a missing `data` becomes the text "null", otherwise a JSON null. string_to_map
// reads either one back as null.
Json RepeatTask::toMap(bool dataAsText) const
{
    return Json {
        { "id", optJson(taskId) },
        { "userid", optJson(userId) },
        { "createtime", optJson(createInSec) },
        { "updatetime", optJson(updateInSec) },
        { "type", type },
        { "count", optJson(count) },
        { "status", optJson(status) },
        { "packid", optJson(packId) },
        { "data", convert_to_json(data, dataAsText) },
    };
}

Json RepeatTask::toJson() const
{
    return toMap(false);
}

Json RepeatTask::toDbJson() const
{
    return toMap(true);
}
