#pragma once

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// The answer of the category delete check; 0 for what is absent.
struct CategoryDeleteCheck {
    qint64 count = 0; // bills of the category
    qint64 other = 0;
    bool operator==(const CategoryDeleteCheck &) const = default;
};

class CategoryDeleteCheckParser : public AbsParser<CategoryDeleteCheck> {
public:
    std::optional<CategoryDeleteCheck> parseFromJson(const std::optional<Json> &data) const override;
};

// A book's categories on the server.
class CategoryAPI {
public:
    // type: 0 expense, 1 income, -1 all (no "t" sent).
    QCoro::Task<APIResult<QList<Category>>> list(QString uid, qint64 bookId, int type) const;
    QCoro::Task<APIResult<QList<CategoryIcon>>> iconList() const;
    // id > 0 edits; parentId > 0 makes a sub-category.
    QCoro::Task<APIResult<Category>> submit(QString uid, std::optional<qint64> bookId, qint64 parentId,
        qint64 id, QString name, QString icon, int type) const;
    // categories: a list of {"icon", "name"}; the caller reads "repeats" from `json`.
    QCoro::Task<APIResult<QList<Category>>> submitMultiple(
        QString uid, std::optional<qint64> bookId, qint64 parentId, Json categories, int type) const;
    QCoro::Task<APIResult<EmptyValue>> reorder(QString uid, QList<qint64> order) const;
    QCoro::Task<APIResult<Category>> moveSubCategory(QString uid, qint64 id, qint64 parentId) const;
    // parentId > 0 makes it a sub-category of it, else a root.
    QCoro::Task<APIResult<Category>> changeLevel(QString uid, qint64 id, qint64 parentId) const;
    // `delete` of the server: 1 when deleted; newCateId > 0 takes over the bills.
    QCoro::Task<APIResult<qint64>> deleteCategory(QString uid, qint64 id, qint64 newCateId) const;
    QCoro::Task<APIResult<CategoryDeleteCheck>> deleteCheck(QString uid, qint64 id) const;
};
