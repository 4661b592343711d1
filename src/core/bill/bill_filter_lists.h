#pragma once

#include "bean/book_config.h"
#include "bean/filter/categories_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/tags_filter.h"
#include "common/records/bill.h"
#include "core/presenter/result.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QVariant>

#include <optional>

// The filters of a filtered bill list as plain values, so loads can carry
// them across the database thread.
struct BillListQuery {
    QString userId;
    DateFilter date;
    QList<qint64> bookIds;
    std::optional<BookConfig> bookConfig;
    std::optional<QString> currency;
    // Members chosen in the member filter; none without a member filter.
    std::optional<QSet<QString>> memberIds;
    std::optional<TagsFilter> tags;
    std::optional<CategoriesFilter> categories;
    // A single category of the flagged list (-1 when the filter holds none);
    // none lists the books' bills of the period.
    std::optional<qint64> categoryId;
};

// The loads and the narrowing of the pack pages and the filtered bill lists.
class BillFilterLists {
public:
    // Rows show the year when the period's first and last day fall in different years.
    static bool showsFullDate(const DateFilter &date);

    // Members first, then tags, then categories; see the filtered list sheet.
    static QList<Bill> narrow(const QList<Bill> &bills, const BillListQuery &query);

    // The "bill.delete" handler of an open list: removes the first bill with
    // the deleted bill's id. A payload without a bill, or a bill that is not
    // listed, changes nothing (false).
    static bool removeDeleted(QList<Bill> &bills, const QVariant &payload);

    // The records of a reimbursement pack row: newest source bill first.
    static QCoro::Task<Result<QList<Bill>>> loadPackRecords(QString userId, Bill packRow);
    // The bills of one import, by time (newest first when asked).
    static QCoro::Task<Result<QList<Bill>>> loadImportPack(QString userId, qint64 packId, bool newestFirst);
    // Bills of the period (or of one category with its sub-categories) that
    // carry the mode's mark: 1 not counted, 2 not in budget.
    static QCoro::Task<Result<QList<Bill>>> loadFlagged(BillListQuery query, int mode);
};
