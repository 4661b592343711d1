#include "bean/bank.h"

#include "common/json/json_field.h"

namespace {
constexpr const char *kRec = "Bank";
} // namespace

Bank Bank::fromJson(const Json &map)
{
    Bank b;
    b.name = reqText(map, "name", "Bank");
    b.icon = optText(map, "icon", kRec);
    b.c = optText(map, "c", kRec);
    b.name2 = optText(map, "name2", kRec);
    b.name3 = optText(map, "name3", kRec);
    // Rows carry the kind under the key it is written with.
    const char *kindKey = map.contains("type") ? "type" : "type2";
    b.type = optText(map, kindKey, kRec).value_or(QString());
    return b;
}

Json Bank::toJson() const
{
    return Json {
        { "icon", jsonOf(icon) },
        { "name", toStd(name) },
        { "c", jsonOf(c) },
        { "name2", jsonOf(name2) },
        { "name3", jsonOf(name3) },
        { "type2", toStd(type) },
    };
}
