#pragma once

#include "core/network/parser/abs_parser.h"
#include "core/network/parser/record_readers.h"

// List parsers over data "list" whose items stay JSON records.
class JsonListParser : public ReaderListParser<Json> {
public:
    explicit JsonListParser(Reader reader = RecordReaders::object) : ReaderListParser<Json>(std::move(reader)) {}
};

class BillListParser : public JsonListParser {};

class IntListParser : public ReaderListParser<qint64> {
public:
    IntListParser() : ReaderListParser<qint64>(RecordReaders::integer) {}
};

class StringListParser : public ReaderListParser<QString> {
public:
    StringListParser() : ReaderListParser<QString>(RecordReaders::text) {}
};

class CateListParser : public JsonListParser {
public:
    CateListParser() : JsonListParser(RecordReaders::category) {}
};

class CateIconListParser : public JsonListParser {};

class TagGroupListParser : public JsonListParser {
public:
    TagGroupListParser() : JsonListParser(RecordReaders::tagGroup) {}
};

class CurrencyListParser : public JsonListParser {};
class SavingPlanListParser : public JsonListParser {};
class AssetTypeWrapperListParser : public JsonListParser {};
class BankListParser : public JsonListParser {};
class BudgetListParser : public JsonListParser {};
class ImportPackListParser : public JsonListParser {};
class BookMemberListParser : public JsonListParser {};
