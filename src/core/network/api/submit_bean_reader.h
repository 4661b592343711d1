#pragma once

#include "common/records/bill.h"
#include "core/network/parser/abs_parser.h"
#include "core/network/parser/record_readers.h"

// The reply of a plan or task change: the record under `key`, required, and
// the bills it produced under "bills", none when absent.
template<typename Bean, typename Record>
std::optional<Bean> readSubmitBean(const std::optional<Json> &data, const char *key, const char *name)
{
    if (!data || !data->is_object())
        throw ParserError(std::string(name) + ": reply has no data object");
    const auto it = data->find(key);
    const std::optional<Json> map = it == data->end() ? std::nullopt : RecordReaders::nonEmptyObject(*it);
    std::optional<Record> record = map ? RecordReaders::record<Record>(*map) : std::nullopt;
    if (!record)
        throw ParserError(std::string(name) + ": no \"" + key + "\"");
    Bean bean { std::move(*record), std::nullopt };
    if (const auto b = data->find("bills"); b != data->end() && !b->is_null())
        bean.bills = AbsParser<Bill>::parseList<Bill>(*b, RecordReaders::record<Bill>);
    return bean;
}
