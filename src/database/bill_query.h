#pragma once

#include "common/records/bill.h"
#include "common/records/category.h"
#include "database/base_dao.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The inputs of the bill queries, in the plain terms the table needs: the
// screens turn their filter records (period with the book's range, books,
// amounts, tags ...) into these.

using BillPredicate = std::function<bool(const Bill &)>;

// A period in Unix seconds, both ends included.
struct BillTimeRange {
    qint64 start = 0;
    qint64 end = 0;
};

// One page of the synchronisation pull, as far as bills are concerned.
struct BillPullPage {
    std::optional<QList<Bill>> changes;
    std::optional<QList<qint64>> deletes;
    std::optional<QList<Category>> categories;
};

struct ListByTimeOptions {
    std::optional<QString> currency; // currency symbol to keep
    BillPredicate dbFilter {};
    bool loadCategory = true;
    bool loadParentCategory = false;
    std::optional<QString> memberId;
    // An order of the code's own columns; none for the standard order.
    OrderCols order {};
    bool sortByTimeDesc = true;
};

// Options of the row assembly (run on the database thread).
struct AssembleOptions {
    // Decides on the row's own columns, before categories, tags and
    // sub-bills are attached.
    BillPredicate filter {};
    bool loadParentCategory = false;
    bool loadSubBaoxiaoBills = true;
};

// Reimbursement list filter: not reimbursed, reimbursed, both.
enum class BXFilterType { Not, OnlyHas, All };

// Bill sources of the search (the "platform" column).
namespace bill_source {
constexpr int kAll = -1;
constexpr int kManual = 0;
constexpr int kImport = 1;
constexpr int kRepeat = 120;
constexpr int kInstallment = 121;
constexpr int kAuto = 122;
} // namespace bill_source

struct BillSearchQuery {
    QString userId;
    std::optional<QString> keyword;
    std::optional<BillTimeRange> range; // none: all time
    // Amount bounds, -1 (or NaN) meaning unset; none: no amount filter.
    std::optional<std::pair<double, double>> money;
    QList<int> types { -1 }; // -1: every type
    QList<qint64> bookIds;
    std::optional<int> source;
    std::optional<int> image; // 1 with images, 0 without, else all
    QList<qint64> assetIds;
    QList<QString> tagIds;
    TagMatchMode tagMode = TagMatchMode::any;
    bool noAsset = false;
    bool includeSubCategories = true;
    bool exact = false;
    bool includeNotBudget = true;
    bool includeNotCount = true;
    bool newestFirst = true;
};

// What the search reads on the caller's thread before it runs.
struct SearchContext {
    QString loginUserId;
    bool tagEnabled = false;
};

// True when the bill's tag ids match the selected ones (a bill without
// tags never matches).
bool billMatchesTags(const Bill &bill, const QSet<QString> &tagIds, TagMatchMode mode);
