/*
 * Carries an optional keyword as a filter; a missing keyword and an empty one give the same empty
 * value.
 */
#pragma once

#include "bean/filter/base_filter.h"

#include <optional>

class KeywordFilter : public BaseFilter<QString> {
public:
    std::optional<QString> keyword;

    explicit KeywordFilter(std::optional<QString> keyword = std::nullopt)
        : keyword(std::move(keyword))
    {
    }

    QString getKey() const override { return QStringLiteral("keyword"); }
    QString getValue() const override { return keyword.value_or(QString()); }
};
