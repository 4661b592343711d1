#include "bean/currency.h"

#include "bean/json_fields.h"
#include "bean/json_utils.h"

std::optional<Currency> Currency::fromJson(const Json &map)
{
    if (map.is_null() || (map.is_object() && map.empty()))
        return std::nullopt;
    if (!map.is_object())
        throw JsonFormatError(QStringLiteral("Currency: not a map"));
    requireKeys(map, "Currency", { "symbol", "name", "sign" });
    Currency c;
    c.symbol = requireText(map, "Currency", "symbol");
    c.name = requireText(map, "Currency", "name");
    c.sign = requireText(map, "Currency", "sign");
    const auto value = [&](const char *key) { return map.contains(key) ? map[key] : Json(nullptr); };
    c.iscommon = int(parseAsInt(value("iscommon")));
    c.type = int(parseAsInt(value("type")));
    c.baseprice = parseAsDouble(value("baseprice"));
    c.pricetime = readInt(map, "pricetime");
    c.logo = readText(map, "logo");
    return c;
}

Json Currency::toJson() const
{
    return Json {
        { "symbol", toStd(symbol) },
        { "name", toStd(name) },
        { "sign", toStd(sign) },
        { "iscommon", iscommon },
        { "type", type },
        { "baseprice", baseprice },
        { "pricetime", optJson(pricetime) },
        { "logo", optJson(logo) },
    };
}
