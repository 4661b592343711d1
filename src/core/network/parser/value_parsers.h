#pragma once

#include "core/network/api/api_result.h"
#include "core/network/parser/abs_parser.h"
#include "core/network/parser/record_readers.h"

// Reads nothing; callers use only the code (or the raw `json`).
class EmptyParser : public AbsParser<EmptyValue> {
public:
    std::optional<EmptyValue> parseFromJson(const std::optional<Json> &) const override { return EmptyValue{}; }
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

// A parser that hands one record reader the whole data object.
class RecordParser : public AbsParser<Json> {
public:
    using Reader = std::optional<Json> (*)(const Json &);
    // `required`: a reply without data, or one the reader rejects, is an error.
    RecordParser(Reader reader, bool required, const char *name)
        : _reader(reader), _required(required), _name(name)
    {
    }
    std::optional<Json> parseFromJson(const std::optional<Json> &data) const override;

private:
    Reader _reader;
    bool _required;
    const char *_name;
};

// The user record; with data key "user" for the binding operations.
class UserParser : public RecordParser {
public:
    explicit UserParser(std::optional<QString> key = std::nullopt)
        : RecordParser(RecordReaders::withId, true, "UserParser")
    {
        dataKey = std::move(key);
    }
};

class CategoryParser : public RecordParser {
public:
    CategoryParser() : RecordParser(RecordReaders::category, true, "CategoryParser") {}
};

// None when there is no data object.
class AssetParser : public RecordParser {
public:
    AssetParser() : RecordParser(RecordReaders::nonEmptyObject, false, "AssetParser") {}
};

class HomeActivityParser : public RecordParser {
public:
    HomeActivityParser() : RecordParser(RecordReaders::object, false, "HomeActivityParser") {}
};

// The push reply: the object under "sync_result", or the data itself.
class SyncResultParser : public AbsParser<Json> {
public:
    std::optional<Json> parseFromJson(const std::optional<Json> &data) const override;
};
