/*
 * Converts the source, target and base currency of a bill, each a symbol with an amount, to JSON
 * under short keys and back.
 */
#include "common/records/currency_extra.h"

#include "common/json/json_field.h"

std::optional<CurrencyExtra> CurrencyExtra::fromJson(const Json &map)
{
    if (map.is_null())
        return std::nullopt;
    if (!map.is_object())
        throw JsonFormatError(QStringLiteral("currency extra is not a map: %1").arg(dumpJsonText(map)));
    const char *rec = "CurrencyExtra";
    CurrencyExtra c;
    c.srcSymbol = optText(map, "ss", rec);
    // A missing amount reads as 0 through the tolerant reader, whereas the symbols go through
    // optText and may be none.
    c.srcValue = parseAsDouble(fieldOf(map, "sv"));
    c.targetSymbol = optText(map, "ts", rec);
    c.targetValue = parseAsDouble(fieldOf(map, "tv"));
    c.baseSymbol = optText(map, "bs", rec);
    c.baseValue = parseAsDouble(fieldOf(map, "bv"));
    return c;
}

// All six keys are written each time; a symbol that is none becomes null.
Json CurrencyExtra::toJson() const
{
    Json j = Json::object();
    j["ss"] = jsonOf(srcSymbol);
    j["sv"] = srcValue;
    j["ts"] = jsonOf(targetSymbol);
    j["tv"] = targetValue;
    j["bs"] = jsonOf(baseSymbol);
    j["bv"] = baseValue;
    return j;
}

QString CurrencyExtra::toString() const
{
    return dumpJsonText(toJson());
}

// Amounts are compared exactly, without rounding, and BillExtra's equality relies on this.
bool CurrencyExtra::operator==(const CurrencyExtra &o) const
{
    return srcSymbol == o.srcSymbol && srcValue == o.srcValue && targetSymbol == o.targetSymbol
        && targetValue == o.targetValue && baseSymbol == o.baseSymbol && baseValue == o.baseValue;
}
