/*
 * Turns reply data into the result structs. The helpers readMember and readAll look up a key, run
 * the record reader and treat an absent key as no value or an empty list. The parsers differ in
 * what they insist on: some return nothing without a data object, others throw ParserError for it
 * or for a missing main record.
 */
#include "core/network/parser/result_parsers.h"

namespace {
// Guards the const d[key] lookups below, which need the key to exist.
bool hasMember(const Json &d, const char *key)
{
    return d.is_object() && d.contains(key);
}

// Every element of member `key` that reads as a record; none read when absent.
template<typename T> QList<T> readAll(const Json &d, const char *key)
{
    if (!hasMember(d, key))
        return {};
    // parseList gives none for a null member, which value_or turns into an empty list; a member
    // that is not an array ends up empty too.
    return AbsParser<T>::template parseList<T>(d[key], RecordReaders::record<T>).value_or(QList<T>());
}

// An absent key, a value that is not an object and a record its reader turns down all give none,
// so callers cannot tell them apart.
template<typename T> std::optional<T> readMember(const Json &d, const char *key)
{
    return hasMember(d, key) ? RecordReaders::record<T>(d[key]) : std::nullopt;
}
} // namespace

std::optional<BaoxiaoResult> BaoxiaoResultParser::parseFromJson(const std::optional<Json> &data) const
{
    if (!data || !data->is_object())
        return std::nullopt;
    BaoxiaoResult out;
    out.asset = readMember<Asset>(*data, "asset");
    out.bills = readAll<Bill>(*data, "bills");
    return out;
}

std::optional<SubmitAssetWrapper> SubmitAssetParser::parseFromJson(const std::optional<Json> &data) const
{
    const Json &d = requireData(data, "SubmitAssetParser");
    // The asset is read first because the wrapper holds it by value and cannot be built without
    // one; the bill may be missing.
    std::optional<Asset> asset = readMember<Asset>(d, "asset");
    if (!asset)
        throw ParserError("SubmitAssetParser: no \"asset\"");
    SubmitAssetWrapper out { std::move(*asset), std::nullopt };
    out.bill = readMember<Bill>(d, "bill");
    return out;
}

std::optional<SavingPlanDepositResult> SavingPlanDepositParser::parseFromJson(
    const std::optional<Json> &data) const
{
    // No "transaction" key means no result, but a key whose value is unreadable is an error: {}
    // gives none, while {"transaction": null} throws below.
    if (!data || !hasMember(*data, "transaction"))
        return std::nullopt;
    std::optional<SavingTransaction> transaction
        = RecordReaders::record<SavingTransaction>((*data)["transaction"]);
    if (!transaction)
        throw ParserError("SavingPlanDepositParser: \"transaction\" is not a record");
    SavingPlanDepositResult out { std::move(*transaction), std::nullopt };
    out.bill = readMember<Bill>(*data, "bill");
    return out;
}

std::optional<AssetLists> AssetListParser::parseFromJson(const std::optional<Json> &data) const
{
    if (!data || !data->is_object())
        return std::nullopt;
    return AssetLists { readAll<Asset>(*data, "list"), readAll<AssetGroup>(*data, "groups") };
}

std::optional<AssetDeleteCheck> AssetDeleteCheckParser::parseFromJson(const std::optional<Json> &data) const
{
    // Missing data is passed on as JSON null, which leaves the defaults to
    // AssetDeleteCheck::fromJson.
    return AssetDeleteCheck::fromJson(data.value_or(Json()));
}

std::optional<ImportPack> ImportPackParser::parseFromJson(const std::optional<Json> &data) const
{
    const Json &d = requireData(data, "ImportPackParser");
    const Json pack = hasMember(d, "pack") ? d["pack"] : Json();
    // An empty object is turned down before the reader sees it, so "pack": {} ends in the same
    // error as an absent pack.
    std::optional<ImportPack> out
        = pack.is_object() && !pack.empty() ? RecordReaders::record<ImportPack>(pack) : std::nullopt;
    if (!out)
        throw ParserError("ImportPackParser: no \"pack\"");
    return out;
}

std::optional<ImportResult> ImportResultParser::parseFromJson(const std::optional<Json> &data) const
{
    const Json &d = requireData(data, "ImportResultParser");
    return ImportResult { readAll<Category>(d, "cates") };
}

std::optional<ImportPlatform> ImportPlatformListParser::parseItem(const Json &element) const
{
    return RecordReaders::record<ImportPlatform>(element);
}
