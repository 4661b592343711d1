/*
 * Binds the generic list parsers to concrete item types. The inherited parseFromJson walks the
 * "list" array and calls parseItem for each element; records go through their own fromJson, plain
 * integers and texts through a reader function. A missing or null list gives an empty result,
 * while one that is not an array throws ParserError.
 */
#pragma once

#include "bean/asset_type.h"
#include "bean/bank.h"
#include "bean/book_member.h"
#include "bean/budget/user_budget.h"
#include "bean/currency.h"
#include "bean/import_pack.h"
#include "bean/saving_plan.h"
#include "common/records/bill.h"
#include "common/records/category.h"
#include "common/records/tag.h"
#include "core/network/parser/abs_parser.h"
#include "core/network/parser/record_readers.h"

// List parsers over data "list".
class BillListParser : public RecordListParser<Bill> { };

// An element that tolerantInt cannot read is skipped, so positions in the result need not match
// those in the reply.
class IntListParser : public ReaderListParser<qint64> {
public:
    IntListParser()
        : ReaderListParser<qint64>(tolerantInt)
    {
    }
};

class StringListParser : public ReaderListParser<QString> {
public:
    StringListParser()
        : ReaderListParser<QString>(tolerantText)
    {
    }
};

class CateListParser : public RecordListParser<Category> { };
class CateIconListParser : public RecordListParser<CategoryIcon> { };
class TagGroupListParser : public RecordListParser<TagGroup> { };
class CurrencyListParser : public RecordListParser<Currency> { };
class AssetTypeWrapperListParser : public RecordListParser<AssetTypeWrapper> { };
class BankListParser : public RecordListParser<Bank> { };
class ImportPackListParser : public RecordListParser<ImportPack> { };
class SavingPlanListParser : public RecordListParser<SavingPlan> { };
class BudgetListParser : public RecordListParser<UserBudget> { };
class BookMemberListParser : public RecordListParser<BookMember> { };
