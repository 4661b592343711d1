/*
 * Converts repeat tasks between JSON maps and typed records, nested one in another: the task holds
 * its data, and the data holds the category, the end and the repeat rule. Reading runs from the
 * outside in, and a wrong kind in a nested map throws JsonFormatError out of the whole read.
 * Writing goes the other way through each record's toJson. The plain and the database form of a
 * task share toMap and differ only in the flag it hands on for "data".
 */
#include "common/records/repeat_task.h"

#include "common/json/json_field.h"

namespace {
constexpr const char *kRec = "RepeatTask";
} // namespace

namespace {

// Separates "not given" from "given wrongly": an absent or null key yields nullptr, any other
// non-map throws. The result points into the given map, so it is valid only while that map lives
// unchanged.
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
    // The contains check must come first, since [] on a const Json may not be used with a key that
    // is not there. Callers therefore see absent and null as the same null value.
    return map.contains(key) ? map[key] : Json(nullptr);
}

} // namespace

RepeatConfig RepeatConfig::fromJson(const Json &map)
{
    RepeatConfig c;
    c.type = reqText(map, "type", "RepeatConfig");
    // An absent or null list leaves the value list empty; only another kind that is not a list is
    // refused.
    const Json values = valueOf(map, "value");
    if (values.is_null())
        return c;
    if (!values.is_array())
        throw JsonFormatError(QStringLiteral("RepeatConfig: value is not a list"));
    // Every element becomes a text, in the order given. A string is taken as it is, since dump
    // would put quotes around it; a fraction goes through doubleToText; the rest use their JSON
    // form, so 15 becomes "15" and true becomes "true".
    for (const Json &v : values) {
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
    return Json { { "type", toStd(type) }, { "value", jsonOf(std::optional<QStringList>(value)) } };
}

std::optional<RepeatEnd> RepeatEnd::fromJson(const Json &map)
{
    if (!map.is_object())
        return std::nullopt;
    RepeatEnd e;
    e.date = optText(map, "date", kRec);
    // An absent count becomes 0, for which byCount is false, so the end then depends on the date
    // alone.
    e.count = optInt<int>(map, "count", kRec, Leniency::FloatToInt).value_or(0);
    return e;
}

Json RepeatEnd::toJson() const
{
    return Json { { "date", jsonOf(date) }, { "count", count } };
}

RepeatTaskData RepeatTaskData::fromJson(const Json &map)
{
    RepeatTaskData d;
    d.category = Category::fromJson(string_to_map(valueOf(map, "category")));
    if (const Json *end = objectOrNone(map, "end"))
        d.end = RepeatEnd::fromJson(*end);
    const Json *repeat = objectOrNone(map, "repeat");
    // Unlike "end", which may be absent, a schedule without a rule is refused here, so data read
    // from a map has its repeat set.
    if (!repeat)
        throw JsonFormatError(QStringLiteral("RepeatTaskData: repeat must be a map"));
    d.repeat = RepeatConfig::fromJson(*repeat);
    d.images = parseJsonImages(map);
    d.money = parseAsDouble(valueOf(map, "money"));
    d.fee = parseAsDouble(valueOf(map, "fee"));
    d.billflag = optInt<int>(map, "billflag", kRec, Leniency::FloatToInt).value_or(0);
    d.tags = parseJsonTags(map);
    d.start = optText(map, "start", kRec);
    d.cateid = optInt(map, "cateid", kRec, Leniency::FloatToInt);
    d.fromid = optInt(map, "fromid", kRec, Leniency::FloatToInt);
    d.targetid = optInt(map, "targetid", kRec, Leniency::FloatToInt);
    d.remark = optText(map, "remark", kRec);
    d.bookid = optInt(map, "bookid", kRec, Leniency::FloatToInt);
    d.time = optText(map, "time", kRec);
    d.currency = optText(map, "currency", kRec);
    return d;
}

Json RepeatTaskData::toJson() const
{
    return Json {
        { "start", jsonOf(start) },
        { "end", end ? end->toJson() : Json(nullptr) },
        { "repeat", repeat ? repeat->toJson() : Json(nullptr) },
        { "cateid", jsonOf(cateid) },
        { "fromid", jsonOf(fromid) },
        { "targetid", jsonOf(targetid) },
        { "remark", jsonOf(remark) },
        { "images", jsonOf(images) },
        { "bookid", jsonOf(bookid) },
        { "money", money },
        { "fee", fee },
        { "time", jsonOf(time) },
        { "category", category ? category->toJson() : Json(nullptr) },
        { "billflag", billflag },
        { "tags", jsonOf(tags) },
        { "currency", jsonOf(currency) },
    };
}

RepeatTask RepeatTask::fromJson(const Json &map)
{
    if (!map.is_object())
        throw JsonFormatError(QStringLiteral("RepeatTask: not a map"));
    RepeatTask t;
    // Details that do not come out as a map leave the data empty, and the task is still read.
    // Details that are a map are parsed before "type" is checked, so an error inside them is the
    // one reported when both are wrong.
    const Json details = string_to_map(valueOf(map, "data"));
    if (details.is_object())
        t.data = RepeatTaskData::fromJson(details);
    // Both checks must run before the read below, which dereferences the optional result without
    // testing it.
    requireKeys(map, "RepeatTask", { "type" });
    requireNonNull(map, "RepeatTask", { "type" });
    t.type = int(*optInt(map, "type", kRec, Leniency::FloatToInt));
    t.taskId = optInt(map, "id", kRec, Leniency::FloatToInt);
    t.createInSec = optInt(map, "createtime", kRec, Leniency::FloatToInt);
    t.updateInSec = optInt(map, "updatetime", kRec, Leniency::FloatToInt);
    t.count = optInt<int>(map, "count", kRec, Leniency::FloatToInt);
    t.status = optInt<int>(map, "status", kRec, Leniency::FloatToInt);
    t.packId = optInt(map, "packid", kRec, Leniency::FloatToInt);
    t.userId = optText(map, "userid", kRec);
    return t;
}

Json RepeatTask::toMap(bool dataAsText) const
{
    // The keys differ from the member names for some fields: "id" is taskId, and "createtime" and
    // "updatetime" are createInSec and updateInSec. They must match the keys fromJson reads.
    return Json {
        { "id", jsonOf(taskId) },
        { "userid", jsonOf(userId) },
        { "createtime", jsonOf(createInSec) },
        { "updatetime", jsonOf(updateInSec) },
        { "type", type },
        { "count", jsonOf(count) },
        { "status", jsonOf(status) },
        { "packid", jsonOf(packId) },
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
