#pragma once

#include "bean/filter/base_filter.h"

#include <optional>

// The order of a list: a field code that the sorting list defines, and the
// direction.
class SortFilter : public BaseFilter<QString> {
public:
    int field = 0;
    bool ascending = false;

    SortFilter() = default;
    SortFilter(int field, bool ascending)
        : field(field)
        , ascending(ascending)
    {
    }

    // Reads what getValue wrote; none for a text without two integer parts.
    static std::optional<SortFilter> parse(const QString &text);

    QString getKey() const override { return QStringLiteral("sort"); }
    // "field,1" ascending, "field,0" descending.
    QString getValue() const override;
};
