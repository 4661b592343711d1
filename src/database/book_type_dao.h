#pragma once

#include "database/base_dao.h"

// The book types offered when a book is created ("book_type": "type",
// "name", "desc", "icon", "range"), inserted or replaced by type after each
// server fetch and read whole. Rows travel as they are.
class BookTypeDao : public BaseDao<Json> {
public:
    QString getTableName() const override { return QStringLiteral("book_type"); }
    std::optional<Json> parseFromDB(const std::optional<Json> &row) const override
    {
        if (!row || !row->is_object())
            return std::nullopt;
        return row;
    }
};
