/*
 * Declares the result structs with a parser for each, next to parsers of single records. Optional
 * fields and empty lists stand for parts a reply may leave out, while a plain record field is one
 * its parser must have read before it returns a result. The RecordParser subclasses only choose
 * whether missing data is an error and which name that error carries.
 */
#pragma once

#include "bean/asset.h"
#include "bean/asset_delete_check.h"
#include "bean/asset_group.h"
#include "bean/import_pack.h"
#include "bean/saving_plan.h"
#include "common/records/bill.h"
#include "common/records/category.h"
#include "common/records/tag.h"
#include "core/network/parser/abs_parser.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/record_readers.h"

// Records that bundle what one server operation created or changed.
struct BaoxiaoResult {
    std::optional<Asset> asset;
    QList<Bill> bills; // empty when the reply has none
};

struct SubmitAssetWrapper {
    Asset asset;
    std::optional<Bill> bill;
};

// The parser gives none or throws rather than return a result without a transaction.
struct SavingPlanDepositResult {
    SavingTransaction transaction;
    std::optional<Bill> bill;
};

struct ImportResult {
    QList<Category> cates;
};

// The accounts and the account groups of one account list.
struct AssetLists {
    QList<Asset> assets;
    QList<AssetGroup> groups;
};

// None when the data is not an object. An empty object still gives a result, with no asset and no
// bills.
class BaoxiaoResultParser : public AbsParser<BaoxiaoResult> {
public:
    std::optional<BaoxiaoResult> parseFromJson(const std::optional<Json> &data) const override;
};

// Throws ParserError unless the data is an object with a readable "asset".
class SubmitAssetParser : public AbsParser<SubmitAssetWrapper> {
public:
    std::optional<SubmitAssetWrapper> parseFromJson(const std::optional<Json> &data) const override;
};

class SavingPlanDepositParser : public AbsParser<SavingPlanDepositResult> {
public:
    std::optional<SavingPlanDepositResult> parseFromJson(const std::optional<Json> &data) const override;
};

// The saving-plan reader on the data; none without data.
class SavingPlanParser : public RecordParser<SavingPlan> {
public:
    SavingPlanParser()
        : RecordParser<SavingPlan>(false, "SavingPlanParser")
    {
    }
};

// Required, unlike SavingPlanParser: the caller gets a tag or an exception, never none.
class TagParser : public RecordParser<Tag> {
public:
    TagParser()
        : RecordParser<Tag>(true, "TagParser")
    {
    }
};

class TagGroupParser : public RecordParser<TagGroup> {
public:
    TagGroupParser()
        : RecordParser<TagGroup>(true, "TagGroupParser")
    {
    }
};

// Derives from AbsParser although it reads "list", since it takes a second array, "groups", from
// the same object. Either array may be missing and is then empty.
class AssetListParser : public AbsParser<AssetLists> {
public:
    std::optional<AssetLists> parseFromJson(const std::optional<Json> &data) const override;
};

// "installcount" and "repeatcount", both 0 when absent or without data.
class AssetDeleteCheckParser : public AbsParser<AssetDeleteCheck> {
public:
    std::optional<AssetDeleteCheck> parseFromJson(const std::optional<Json> &data) const override;
};

// The import pack under "pack".
class ImportPackParser : public AbsParser<ImportPack> {
public:
    std::optional<ImportPack> parseFromJson(const std::optional<Json> &data) const override;
};

// Insists on a data object but accepts one without "cates", which gives an empty list.
class ImportResultParser : public AbsParser<ImportResult> {
public:
    std::optional<ImportResult> parseFromJson(const std::optional<Json> &data) const override;
};

// Supplies only the item reader; walking "list" and dropping rejected elements is inherited.
class ImportPlatformListParser : public AbsListParser<ImportPlatform> {
public:
    std::optional<ImportPlatform> parseItem(const Json &element) const override;
};
