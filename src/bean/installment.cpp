/*
 * Converts an instalment plan and its nested detail record between JSON and objects, sets up new
 * plans, and works out the amount including the fee. Installment::fromJson unpacks the "data"
 * entry and passes it to InstallmentData::fromJson, which gives none for null. toJson and toDbJson
 * share toMap and differ only in how that entry is written. The key names in the readers and
 * writers have to be changed together.
 */
#include "bean/installment.h"

#include "bean/json_fields.h"
#include "bean/json_utils.h"
#include "utils/decimal.h"

std::optional<InstallmentData> InstallmentData::fromJson(const Json &map)
{
    if (map.is_null())
        return std::nullopt;
    InstallmentData d;
    // The contains test is needed because operator[] on a const JSON object must not be used with
    // a key that is absent.
    d.category = Category::fromJson(string_to_map(map.contains("category") ? map["category"] : Json(nullptr)));
    d.cateid = readInt(map, "cateid");
    d.feeincount = narrowInt(readInt(map, "feeincount"));
    d.prepay = readInt(map, "prepay");
    d.remark = readText(map, "remark");
    d.feetype = readText(map, "feetype");
    d.lefttype = readText(map, "lefttype");
    d.asset = readText(map, "asset");
    d.billflag = int(readInt(map, "billflag").value_or(0));
    d.images = parseJsonImages(map);
    d.tagIds = parseJsonTags(map);
    return d;
}

Json InstallmentData::toJson() const
{
    return Json {
        { "cateid", optJson(cateid) },
        { "remark", optJson(remark) },
        { "images", optJson(images) },
        { "feetype", optJson(feetype) },
        { "lefttype", optJson(lefttype) },
        { "category", category ? category->toJson().dump() : std::string("null") },
        { "asset", optJson(asset) },
        { "billflag", billflag },
        { "feeincount", optJson(feeincount) },
        { "prepay", optJson(prepay) },
        { "tags", optJson(tagIds) },
    };
}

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
    // Both checks are needed: requireNonNull passes over absent keys, while requireKeys looks
    // after their presence.
    requireKeys(map, "Installment", { "status" });
    requireNonNull(map, "Installment", { "status" });
    Installment p;
    const Json details = string_to_map(map.contains("data") ? map["data"] : Json(nullptr));
    p.data = InstallmentData::fromJson(details);
    p.dataId = readInt(map, "id");
    p.assetid = readInt(map, "assetid");
    p.type = narrowInt(readInt(map, "type"));
    // Missing times and counts become 0 and can then not be told from a stored 0, whereas the ids,
    // type and inCount stay none.
    p.startInSec = readInt(map, "starttime").value_or(0);
    p.createInSec = readInt(map, "createtime").value_or(0);
    p.updateInSec = readInt(map, "updatetime").value_or(0);
    p.totalCount = int(readInt(map, "totalcount").value_or(0));
    p.count = int(readInt(map, "count").value_or(0));
    p.packId = readInt(map, "packid");
    p.inCount = narrowInt(readInt(map, "incount"));
    p.name = readText(map, "name");
    p.userid = readText(map, "userid");
    // An absent amount counts as 0.0; a present one is left to parseAsDouble.
    const auto number = [&](const char *key) { return map.contains(key) ? parseAsDouble(map[key]) : 0.0; };
    p.totalMoney = number("totalmoney");
    p.totalFee = number("totalfee");
    p.money = number("money");
    p.fee = number("fee");
    // The dereference relies on the two checks at the top: readInt gives none only for an absent
    // or null value and throws for a wrong kind.
    p.status = int(*readInt(map, "status"));
    return p;
}

Json Installment::toMap(bool dataAsText) const
{
    return Json {
        { "id", optJson(dataId) },
        { "name", optJson(name) },
        { "userid", optJson(userid) },
        { "assetid", optJson(assetid) },
        { "type", optJson(type) },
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
        { "packid", optJson(packId) },
        { "incount", optJson(inCount) },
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

// Gives 0 unless inCount is exactly 1, so an unset inCount gives 0 as well. With money 100 and fee
// 5 the result is 105 when isFeeInCount holds and 100 otherwise. The sum uses Decimal::add because
// plain double addition leaves residues, such as 0.1 + 0.2 = 0.30000000000000004.
double Installment::getMoneyWithFee() const
{
    if (inCount != 1)
        return 0;
    return isFeeInCount() ? Decimal::add(money, fee) : money;
}
