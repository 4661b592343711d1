#pragma once

#include "bean/asset_type.h"
#include "bean/bank.h"
#include "bean/bill.h"
#include "bean/category.h"
#include "bean/currency.h"
#include "bean/import_pack.h"
#include "bean/tag.h"
#include "core/network/parser/abs_parser.h"
#include "core/network/parser/record_readers.h"

// List parsers over data "list".
class BillListParser : public RecordListParser<Bill> {};

class IntListParser : public ReaderListParser<qint64> {
public:
    IntListParser() : ReaderListParser<qint64>(RecordReaders::integer) {}
};

class StringListParser : public ReaderListParser<QString> {
public:
    StringListParser() : ReaderListParser<QString>(RecordReaders::text) {}
};

class CateListParser : public RecordListParser<Category> {};
class CateIconListParser : public RecordListParser<CategoryIcon> {};
class TagGroupListParser : public RecordListParser<TagGroup> {};
class CurrencyListParser : public RecordListParser<Currency> {};
class AssetTypeWrapperListParser : public RecordListParser<AssetTypeWrapper> {};
class BankListParser : public RecordListParser<Bank> {};
class ImportPackListParser : public RecordListParser<ImportPack> {};

// Items whose records are not part of this build yet stay JSON objects.
class JsonListParser : public ReaderListParser<Json> {
public:
    explicit JsonListParser(Reader reader = RecordReaders::object) : ReaderListParser<Json>(std::move(reader)) {}
};

class SavingPlanListParser : public JsonListParser {};
class BudgetListParser : public JsonListParser {};
class BookMemberListParser : public JsonListParser {};
