#pragma once

#include "bean/asset.h"
#include "bean/home_activity.h"
#include "bean/user.h"
#include "common/records/category.h"
#include "core/network/api/api_result.h"
#include "core/network/parser/abs_parser.h"
#include "core/network/parser/record_readers.h"

// Reads nothing; callers use only the code (or the raw `json`).
class EmptyParser : public AbsParser<EmptyValue> {
public:
    std::optional<EmptyValue> parseFromJson(const std::optional<Json> &) const override
    {
        return EmptyValue {};
    }
};

// The text under "v"; none when absent.
class StringValueParser : public AbsParser<QString> {
public:
    std::optional<QString> parseFromJson(const std::optional<Json> &data) const override;
};

// The integer under "v"; 0 when absent.
class IntValueParser : public AbsParser<qint64> {
public:
    std::optional<qint64> parseFromJson(const std::optional<Json> &data) const override;
};

// The user record; with data key "user" for the binding operations.
class UserParser : public RecordParser<User> {
public:
    explicit UserParser(std::optional<QString> key = std::nullopt)
        : RecordParser<User>(true, "UserParser")
    {
        dataKey = std::move(key);
    }
};

class CategoryParser : public RecordParser<Category> {
public:
    CategoryParser()
        : RecordParser<Category>(true, "CategoryParser")
    {
    }
};

// None when there is no data object.
class AssetParser : public RecordParser<Asset> {
public:
    AssetParser()
        : RecordParser<Asset>(false, "AssetParser")
    {
    }
};

class HomeActivityParser : public RecordParser<HomeActivity> {
public:
    HomeActivityParser()
        : RecordParser<HomeActivity>(false, "HomeActivityParser")
    {
    }
};

// The push reply: the object under "sync_result", or the data itself.
class SyncResultParser : public AbsParser<Json> {
public:
    std::optional<Json> parseFromJson(const std::optional<Json> &data) const override;
};
