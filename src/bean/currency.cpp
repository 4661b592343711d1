/*
 * Converts a currency entry to and from JSON. Symbol, name and sign must be there, while the other
 * fields may be absent, and a null or empty map is no entry.
 */
#include "bean/currency.h"

#include "common/json/json_field.h"

namespace {
constexpr const char *kRec = "Currency";
} // namespace

std::optional<Currency> Currency::fromJson(const Json &map)
{
    if (map.is_null() || (map.is_object() && map.empty()))
        return std::nullopt;
    if (!map.is_object())
        throw JsonFormatError(QStringLiteral("Currency: not a map"));
    // These three have no fallback, so their presence is checked before a record is built.
    requireKeys(map, "Currency", { "symbol", "name", "sign" });
    Currency c;
    c.symbol = reqText(map, "symbol", "Currency");
    c.name = reqText(map, "name", "Currency");
    c.sign = reqText(map, "sign", "Currency");
    // Gives the parsers null for an absent key, since a const map must not be indexed with a key
    // it lacks.
    const auto value = [&](const char *key) { return map.contains(key) ? map[key] : Json(nullptr); };
    c.iscommon = parseAsInt<int>(value("iscommon"));
    c.type = parseAsInt<int>(value("type"));
    c.baseprice = parseAsDouble(value("baseprice"));
    c.pricetime = optInt(map, "pricetime", kRec, Leniency::FloatToInt);
    c.logo = optText(map, "logo", kRec);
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
        { "pricetime", jsonOf(pricetime) },
        { "logo", jsonOf(logo) },
    };
}
