#pragma once

#include "common/records/category.h"

#include <QList>
#include <optional>

// Categories a bill list in memory is matched against; empty means every
// category. A parent does not match its children: list each one.
class CategoriesFilter {
public:
    QList<Category> categories;

    CategoriesFilter() = default;
    explicit CategoriesFilter(QList<Category> categories)
        : categories(std::move(categories))
    {
    }

    bool isEmpty() const { return categories.isEmpty(); }
    bool matchBillCategoryId(const std::optional<qint64> &categoryId) const;
    CategoriesFilter copy() const { return CategoriesFilter(categories); }
};
