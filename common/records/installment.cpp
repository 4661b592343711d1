/*
 * Reads and writes an installment plan, whose bill details sit in a nested "data" record. toJson()
 * and toDbJson() share toMap() and differ only in whether that record is written as a map or as
 * text. Reading goes through string_to_map() first, so one fromJson() serves both forms. Only
 * "status" is required; other missing values become none or 0.
 */
#include "common/records/installment.h"

#include "common/json/json_field.h"
#include "common/money/decimal.h"

namespace {
constexpr const char *kRec = "Installment";
} // namespace

std::optional<InstallmentData> InstallmentData::fromJson(const Json &map)
{
    if (map.is_null())
        return std::nullopt;
    InstallmentData d;
    // toJson() stores the category as text, so it is turned back into a map before Category reads
    // it. A category without "id" ends up as none.
    d.category
        = Category::fromJson(string_to_map(map.contains("category") ? map["category"] : Json(nullptr)));
    d.cateid = optInt(map, "cateid", kRec, Leniency::FloatToInt);
    d.feeincount = optInt<int>(map, "feeincount", kRec, Leniency::FloatToInt);
    d.prepay = optInt(map, "prepay", kRec, Leniency::FloatToInt);
    d.remark = optText(map, "remark", kRec);
    d.feetype = optText(map, "feetype", kRec);
    d.lefttype = optText(map, "lefttype", kRec);
    d.asset = optText(map, "asset", kRec);
    d.billflag = optInt<int>(map, "billflag", kRec, Leniency::FloatToInt).value_or(0);
    d.images = parseJsonImages(map);
    d.tagIds = parseJsonTags(map);
    return d;
}

// The category is dumped to text in both forms of the plan, and a missing one becomes the text
// "null", not a JSON null. Category::toJson() leaves out sublists, so they are not kept here.
Json InstallmentData::toJson() const
{
    return Json {
        { "cateid", jsonOf(cateid) },
        { "remark", jsonOf(remark) },
        { "images", jsonOf(images) },
        { "feetype", jsonOf(feetype) },
        { "lefttype", jsonOf(lefttype) },
        { "category", category ? category->toJson().dump() : std::string("null") },
        { "asset", jsonOf(asset) },
        { "billflag", billflag },
        { "feeincount", jsonOf(feeincount) },
        { "prepay", jsonOf(prepay) },
        { "tags", jsonOf(tagIds) },
    };
}

// A new plan starts with its data present and both fee amounts at 0; fields not set here keep the
// defaults of their types.
Installment Installment::newInstance()
{
    Installment plan;
    plan.fee = 0;
    plan.totalFee = 0;
    InstallmentData d;
    d.feetype = QStringLiteral("ave");
    d.lefttype = QStringLiteral("first");
    plan.data = d;
    return plan;
}

Installment Installment::fromJson(const Json &map)
{
    if (!map.is_object())
        throw JsonFormatError(QStringLiteral("Installment: not a map"));
    // Both checks must come before status is read at the end: the first rejects a missing key, the
    // second a null, and only then may the optional be dereferenced without a test.
    requireKeys(map, "Installment", { "status" });
    requireNonNull(map, "Installment", { "status" });
    Installment p;
    const Json details = string_to_map(map.contains("data") ? map["data"] : Json(nullptr));
    p.data = InstallmentData::fromJson(details);
    p.dataId = optInt(map, "id", kRec, Leniency::FloatToInt);
    p.assetid = optInt(map, "assetid", kRec, Leniency::FloatToInt);
    p.type = optInt<int>(map, "type", kRec, Leniency::FloatToInt);
    // Missing times and counts become 0, while a missing id, assetid, type, packid or incount
    // stays none.
    p.startInSec = optInt(map, "starttime", kRec, Leniency::FloatToInt).value_or(0);
    p.createInSec = optInt(map, "createtime", kRec, Leniency::FloatToInt).value_or(0);
    p.updateInSec = optInt(map, "updatetime", kRec, Leniency::FloatToInt).value_or(0);
    p.totalCount = optInt<int>(map, "totalcount", kRec, Leniency::FloatToInt).value_or(0);
    p.count = optInt<int>(map, "count", kRec, Leniency::FloatToInt).value_or(0);
    p.packId = optInt(map, "packid", kRec, Leniency::FloatToInt);
    p.inCount = optInt<int>(map, "incount", kRec, Leniency::FloatToInt);
    p.name = optText(map, "name", kRec);
    p.userid = optText(map, "userid", kRec);
    // Amounts use the tolerant reader, so a missing key gives 0 instead of an error.
    const auto number = [&](const char *key) { return map.contains(key) ? parseAsDouble(map[key]) : 0.0; };
    p.totalMoney = number("totalmoney");
    p.totalFee = number("totalfee");
    p.money = number("money");
    p.fee = number("fee");
    p.status = int(*optInt(map, "status", kRec, Leniency::FloatToInt));
    return p;
}

// One table for both forms keeps the keys the same, which the shared reader depends on; a new
// field needs a line here and one in fromJson().
Json Installment::toMap(bool dataAsText) const
{
    return Json {
        { "id", jsonOf(dataId) },
        { "name", jsonOf(name) },
        { "userid", jsonOf(userid) },
        { "assetid", jsonOf(assetid) },
        { "type", jsonOf(type) },
        { "starttime", startInSec },
        { "updatetime", updateInSec },
        { "createtime", createInSec },
        { "totalcount", totalCount },
        { "count", count },
        { "totalmoney", totalMoney },
        { "totalfee", totalFee },
        { "money", money },
        { "fee", fee },
        { "status", status },
        { "packid", jsonOf(packId) },
        { "incount", jsonOf(inCount) },
        { "data", convert_to_json(data, dataAsText) },
    };
}

Json Installment::toJson() const
{
    return toMap(false);
}

Json Installment::toDbJson() const
{
    return toMap(true);
}

// Gives 0 unless inCount is 1, and none counts as not 1. With inCount 1, money 100 and fee 1.5 the
// result is 101.5 when isFeeInCount() holds, and 100 when it does not.
double Installment::getMoneyWithFee() const
{
    if (inCount != 1)
        return 0;
    return isFeeInCount() ? Decimal::add(money, fee) : money;
}
