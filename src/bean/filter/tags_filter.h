#pragma once

#include "bean/filter/base_filter.h"
#include "common/records/tag.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <optional>

// Tags a query is limited to, matched in any or all mode. Tags are the same
// tag when their ids are equal.
class TagsFilter : public BaseFilter<QString> {
public:
    bool singleSelect = false;
    QList<Tag> tags; // a set kept in insertion order
    TagMatchMode mode = TagMatchMode::any;

    TagsFilter() = default;
    TagsFilter(bool singleSelect, QList<Tag> tags, TagMatchMode mode = TagMatchMode::any);

    static TagsFilter newSingle(const Tag &tag);

    void add(const Tag &tag);
    // Empty clears; single-select keeps the first tag; otherwise exactly these.
    void addAll(const QList<Tag> &list);
    TagsFilter copy() const { return *this; }

    QSet<QString> getTagIds() const;
    bool hasFilter() const { return !tags.isEmpty(); }
    // The first tag; only for a filter that holds one.
    const Tag &getSingle() const { return tags.first(); }

    bool matchBillTagIds(const std::optional<QStringList> &billTagIds) const;
    // False without bill tags or filter tags; all: every filter tag on the
    // bill; any: one of the bill's tags in the filter.
    static bool matchTags(
        const std::optional<QStringList> &billTagIds, const QSet<QString> &filterTagIds, TagMatchMode mode);

    QString getKey() const override { return QStringLiteral("tags"); }
    // The tag ids joined by ",".
    QString getValue() const override;
};
