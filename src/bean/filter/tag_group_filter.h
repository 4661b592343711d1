#pragma once

#include "bean/filter/base_filter.h"
#include "common/records/tag.h"

// Every tag of one tag group.
class TagGroupFilter : public BaseFilter<QString> {
public:
    TagGroup group;

    explicit TagGroupFilter(TagGroup group)
        : group(std::move(group))
    {
    }

    QString getKey() const override { return QStringLiteral("tag_group"); }
    // The group's id.
    QString getValue() const override { return group.id; }
};
