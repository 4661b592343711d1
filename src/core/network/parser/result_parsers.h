#pragma once

#include "bean/import_pack.h"
#include "core/network/parser/abs_parser.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/record_readers.h"

// Records that bundle what one server operation created or changed.
struct BaoxiaoResult {
    std::optional<Json> asset;
    QList<Json> bills;
};

struct SubmitAssetWrapper {
    Json asset;
    std::optional<Json> bill;
};

struct SavingPlanDepositResult {
    Json transaction;
    std::optional<Json> bill;
};

struct ImportResult {
    QList<Json> cates;
};

// The accounts and the account groups of one account list.
struct AssetLists {
    QList<Json> assets;
    QList<Json> groups;
};

class BaoxiaoResultParser : public AbsParser<BaoxiaoResult> {
public:
    std::optional<BaoxiaoResult> parseFromJson(const std::optional<Json> &data) const override;
};

class SubmitAssetParser : public AbsParser<SubmitAssetWrapper> {
public:
    std::optional<SubmitAssetWrapper> parseFromJson(const std::optional<Json> &data) const override;
};

class SavingPlanDepositParser : public AbsParser<SavingPlanDepositResult> {
public:
    std::optional<SavingPlanDepositResult> parseFromJson(const std::optional<Json> &data) const override;
};

class SavingPlanParser : public AbsParser<Json> {
public:
    std::optional<Json> parseFromJson(const std::optional<Json> &data) const override;
};

class TagParser : public AbsParser<Json> {
public:
    std::optional<Json> parseFromJson(const std::optional<Json> &data) const override;
};

class TagGroupParser : public AbsParser<Json> {
public:
    std::optional<Json> parseFromJson(const std::optional<Json> &data) const override;
};

class AssetListParser : public AbsParser<AssetLists> {
public:
    std::optional<AssetLists> parseFromJson(const std::optional<Json> &data) const override;
};

// {"installcount", "repeatcount"}, both 0 when absent or without data.
class AssetDeleteCheckParser : public AbsParser<Json> {
public:
    std::optional<Json> parseFromJson(const std::optional<Json> &data) const override;
};

// The import pack under "pack".
class ImportPackParser : public AbsParser<Json> {
public:
    std::optional<Json> parseFromJson(const std::optional<Json> &data) const override;
};

class ImportResultParser : public AbsParser<ImportResult> {
public:
    std::optional<ImportResult> parseFromJson(const std::optional<Json> &data) const override;
};

class ImportPlatformListParser : public AbsListParser<ImportPlatform> {
public:
    std::optional<ImportPlatform> parseItem(const Json &element) const override;
};
