#pragma once

#include "common/json/json.h"
#include "core/network/parser/record_readers.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

// A reply whose data lacks a part the parser requires. The request layer
// reports it like a reply that is not JSON.
class ParserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns the "data" of a successful reply into the operation's value.
template<typename T> class AbsParser {
public:
    using Result = T;
    virtual ~AbsParser() = default;

    // When set and the data object holds this key, the parser gets the
    // value under it instead of the whole object.
    std::optional<QString> dataKey;

    virtual std::optional<T> parseFromJson(const std::optional<Json> &data) const = 0;

    // Each element read as an object by `reader`; rejected ones are skipped.
    template<typename Item>
    static std::optional<QList<Item>> parseList(
        const std::optional<Json> &list, const std::function<std::optional<Item>(const Json &)> &reader)
    {
        if (!list || list->is_null())
            return std::nullopt;
        QList<Item> out;
        if (!list->is_array())
            return out;
        for (const Json &element : *list)
            if (std::optional<Item> item = reader(element))
                out.append(std::move(*item));
        return out;
    }

protected:
    static const Json &requireData(const std::optional<Json> &data, const char *parser)
    {
        if (!data || !data->is_object())
            throw ParserError(std::string(parser) + ": reply has no data object");
        return *data;
    }
};

// A parser of the array under the data member "list".
template<typename Item> class AbsListParser : public AbsParser<QList<Item>> {
public:
    virtual std::optional<Item> parseItem(const Json &element) const = 0;

    std::optional<QList<Item>> parseFromJson(const std::optional<Json> &data) const override
    {
        const Json &d = AbsParser<QList<Item>>::requireData(data, "list parser");
        QList<Item> out;
        const auto it = d.find("list");
        if (it == d.end() || it->is_null())
            return out;
        if (!it->is_array())
            throw ParserError("list parser: \"list\" is not an array");
        for (const Json &element : *it)
            if (std::optional<Item> item = parseItem(element))
                out.append(std::move(*item));
        return out;
    }
};

// A list parser whose items come from one reader function.
template<typename Item> class ReaderListParser : public AbsListParser<Item> {
public:
    using Reader = std::function<std::optional<Item>(const Json &)>;
    explicit ReaderListParser(Reader reader)
        : _reader(std::move(reader))
    {
    }
    std::optional<Item> parseItem(const Json &element) const override { return _reader(element); }

private:
    Reader _reader;
};

// A list parser whose items are domain records read by their own reader.
template<typename T> class RecordListParser : public AbsListParser<T> {
public:
    std::optional<T> parseItem(const Json &element) const override
    {
        return RecordReaders::record<T>(element);
    }
};

// A parser that hands a record's reader the whole data object. `required`:
// a reply without data, or one the reader rejects, is an error.
template<typename T> class RecordParser : public AbsParser<T> {
public:
    RecordParser(bool required, const char *name)
        : _required(required)
        , _name(name)
    {
    }

    std::optional<T> parseFromJson(const std::optional<Json> &data) const override
    {
        if (!data || data->is_null()) {
            if (_required)
                throw ParserError(std::string(_name) + ": reply has no data");
            return std::nullopt;
        }
        std::optional<T> value = RecordReaders::record<T>(*data);
        if (!value && _required)
            throw ParserError(std::string(_name) + ": data is not a record");
        return value;
    }

private:
    bool _required;
    const char *_name;
};
