#pragma once

#include "bean/asset.h"
#include "bean/asset_group.h"
#include "bean/asset_type.h"
#include "bean/bank.h"
#include "bean/book.h"
#include "bean/book_member.h"
#include "bean/budget/user_budget.h"
#include "bean/card.h"
#include "bean/currency.h"
#include "bean/filter/date_filter.h"
#include "bean/image_upload_trace.h"
#include "common/records/bill.h"
#include "common/records/category.h"
#include "common/records/installment.h"
#include "core/presenter/result.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The local reads screens need, as result values: a table failure (already
// logged) is a failure value, a missing row is none. Screens call these
// instead of the table classes, so none of them needs `try`. They read; the
// screen checks its QPointer after awaiting one, as after any await.
namespace LocalRecords {
QCoro::Task<Result<std::optional<Asset>>> account(qint64 id);
// The account as the account list shows it: with its instalments and, for a
// card, the shared-limit figures of its group (the owner card and the
// group's balance), read from every card as they are stored now.
QCoro::Task<Result<std::optional<Asset>>> accountForDetails(qint64 id);
// The signed-in user's accounts of `type` (any status).
QCoro::Task<Result<std::vector<Asset>>> accountsOfType(int type);
// The cards sharing `card`'s limit; none when it shares none.
QCoro::Task<Result<std::optional<std::vector<Asset>>>> sharedLimitAccounts(Asset card);
QCoro::Task<Result<std::vector<AssetGroup>>> accountGroups();
QCoro::Task<Result<std::vector<AssetTypeWrapper>>> accountTypes();
// The banks whose icon is `icon`.
QCoro::Task<Result<std::vector<Bank>>> banksWithIcon(QString icon);
// The signed-in user's instalment plans of an account.
QCoro::Task<Result<std::vector<Installment>>> installmentsOf(qint64 accountId);

QCoro::Task<Result<std::optional<Bill>>> bill(qint64 id, bool withCategory, bool withTags);
// Every bill of the signed-in user on an account.
QCoro::Task<Result<QList<Bill>>> billsOfAccount(qint64 accountId);
// The signed-in user's bills not synchronised yet.
QCoro::Task<Result<int>> unsyncedBillCount();

// A book the signed-in user owns or shares.
QCoro::Task<Result<std::optional<Book>>> book(qint64 id);
QCoro::Task<Result<std::vector<BookMember>>> membersOf(Book book);

QCoro::Task<Result<std::optional<Category>>> category(qint64 id);
// The book's default (not deletable) category of a type.
QCoro::Task<Result<std::optional<Category>>> defaultCategory(qint64 bookId, int type);

QCoro::Task<Result<std::optional<Currency>>> currency(QString symbol);
// The signed-in user's cards by their order, then newest first.
QCoro::Task<Result<std::vector<Card>>> cardsInOrder();
// `budget` with the spending of its category over `period`.
QCoro::Task<Result<UserBudget>> categoryBudgetStat(DateFilter period, UserBudget budget);
QCoro::Task<Result<std::optional<ImageUploadTrace>>> imageUploadTrace(QString id);
} // namespace LocalRecords
