#pragma once

#include "bean/filter/base_filter.h"
#include "common/records/category.h"

#include <QList>
#include <optional>

// Categories of the export and reimbursement panels and of the statistics of
// one category.
class CategoryFilter : public BaseFilter<QString> {
public:
    bool singleSelect = false;
    QList<Category> categories; // a set kept in insertion order

    explicit CategoryFilter(bool singleSelect = false)
        : singleSelect(singleSelect)
    {
    }

    static CategoryFilter newSingle(const Category &category);
    void add(const Category &category);
    std::optional<Category> getSingle() const;

    QString getKey() const override { return QStringLiteral("cates"); }
    // The category ids joined by ",".
    QString getValue() const override;
};
