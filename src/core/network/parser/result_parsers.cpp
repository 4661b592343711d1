#include "core/network/parser/result_parsers.h"

namespace {
bool hasMember(const Json &d, const char *key)
{
    return d.is_object() && d.contains(key);
}

QList<Json> readAll(const Json &d, const char *key, std::optional<Json> (*reader)(const Json &))
{
    QList<Json> out;
    if (!hasMember(d, key))
        return out;
    return AbsParser<Json>::parseList<Json>(d[key], reader).value_or(QList<Json>());
}
} // namespace

std::optional<BaoxiaoResult> BaoxiaoResultParser::parseFromJson(const std::optional<Json> &data) const
{
    if (!data || !data->is_object())
        return std::nullopt;
    BaoxiaoResult out;
    if (hasMember(*data, "asset"))
        out.asset = RecordReaders::nonEmptyObject((*data)["asset"]);
    out.bills = readAll(*data, "bills", RecordReaders::object);
    return out;
}

std::optional<SubmitAssetWrapper> SubmitAssetParser::parseFromJson(const std::optional<Json> &data) const
{
    const Json &d = requireData(data, "SubmitAssetParser");
    const std::optional<Json> asset = hasMember(d, "asset") ? RecordReaders::nonEmptyObject(d["asset"]) : std::nullopt;
    if (!asset)
        throw ParserError("SubmitAssetParser: no \"asset\"");
    SubmitAssetWrapper out{*asset, std::nullopt};
    if (hasMember(d, "bill"))
        out.bill = RecordReaders::object(d["bill"]);
    return out;
}

std::optional<SavingPlanDepositResult> SavingPlanDepositParser::parseFromJson(const std::optional<Json> &data) const
{
    if (!data || !hasMember(*data, "transaction"))
        return std::nullopt;
    const std::optional<Json> transaction = RecordReaders::nonEmptyObject((*data)["transaction"]);
    if (!transaction)
        throw ParserError("SavingPlanDepositParser: \"transaction\" is not a record");
    SavingPlanDepositResult out{*transaction, std::nullopt};
    if (hasMember(*data, "bill"))
        out.bill = RecordReaders::object((*data)["bill"]);
    return out;
}

std::optional<Json> SavingPlanParser::parseFromJson(const std::optional<Json> &data) const
{
    if (!data)
        return std::nullopt;
    return RecordReaders::nonEmptyObject(*data);
}

std::optional<Json> TagParser::parseFromJson(const std::optional<Json> &data) const
{
    std::optional<Json> tag = data ? RecordReaders::tag(*data) : std::nullopt;
    if (!tag)
        throw ParserError("TagParser: data is not a tag");
    return tag;
}

std::optional<Json> TagGroupParser::parseFromJson(const std::optional<Json> &data) const
{
    std::optional<Json> group = data ? RecordReaders::tagGroup(*data) : std::nullopt;
    if (!group)
        throw ParserError("TagGroupParser: data is not a tag group");
    return group;
}

std::optional<AssetLists> AssetListParser::parseFromJson(const std::optional<Json> &data) const
{
    if (!data || !data->is_object())
        return std::nullopt;
    return AssetLists{readAll(*data, "list", RecordReaders::nonEmptyObject),
                      readAll(*data, "groups", RecordReaders::object)};
}

std::optional<Json> AssetDeleteCheckParser::parseFromJson(const std::optional<Json> &data) const
{
    const Json d = data.value_or(Json());
    return Json{{"installcount", RecordReaders::intMember(d, "installcount")},
                {"repeatcount", RecordReaders::intMember(d, "repeatcount")}};
}

std::optional<Json> ImportPackParser::parseFromJson(const std::optional<Json> &data) const
{
    const Json &d = requireData(data, "ImportPackParser");
    std::optional<Json> pack = hasMember(d, "pack") ? RecordReaders::nonEmptyObject(d["pack"]) : std::nullopt;
    if (!pack)
        throw ParserError("ImportPackParser: no \"pack\"");
    return pack;
}

std::optional<ImportResult> ImportResultParser::parseFromJson(const std::optional<Json> &data) const
{
    const Json &d = requireData(data, "ImportResultParser");
    return ImportResult{readAll(d, "cates", RecordReaders::category)};
}

std::optional<ImportPlatform> ImportPlatformListParser::parseItem(const Json &element) const
{
    if (!element.is_object())
        return std::nullopt;
    return ImportPlatform::fromJson(element);
}
