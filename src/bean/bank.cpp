#include "bean/bank.h"

#include "bean/json_fields.h"
#include "bean/json_utils.h"

Bank Bank::fromJson(const Json &map)
{
    Bank b;
    b.name = requireText(map, "Bank", "name");
    b.icon = readText(map, "icon");
    b.c = readText(map, "c");
    b.name2 = readText(map, "name2");
    b.name3 = readText(map, "name3");
    // Rows carry the kind under the key it is written with.
    const char *kindKey = map.contains("type") ? "type" : "type2";
    b.type = readText(map, kindKey).value_or(QString());
    return b;
}

Json Bank::toJson() const
{
    return Json {
        { "icon", optJson(icon) },
        { "name", toStd(name) },
        { "c", optJson(c) },
        { "name2", optJson(name2) },
        { "name3", optJson(name3) },
        { "type2", toStd(type) },
    };
}
