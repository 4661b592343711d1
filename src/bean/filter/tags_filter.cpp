/*
 * Holds a set of tags and tests bills against it by tag id. The member test passes its ids and
 * mode to the static one, which also works without a filter object.
 */
#include "bean/filter/tags_filter.h"

TagsFilter::TagsFilter(bool singleSelect_, QList<Tag> tags_, TagMatchMode mode_)
    : singleSelect(singleSelect_)
    , mode(mode_)
{
    // Only repeats are dropped here: singleSelect does not shorten a longer list, it takes effect
    // in add and addAll.
    for (const Tag &t : tags_)
        if (!tags.contains(t))
            tags.append(t);
}

TagsFilter TagsFilter::newSingle(const Tag &tag)
{
    return TagsFilter(true, { tag }, TagMatchMode::any);
}

void TagsFilter::add(const Tag &tag)
{
    if (singleSelect)
        tags.clear();
    else if (tags.contains(tag))
        return;
    tags.append(tag);
}

void TagsFilter::addAll(const QList<Tag> &list)
{
    // The old tags go first, so the list passed in must not be this filter's own.
    tags.clear();
    if (list.isEmpty())
        return;
    if (singleSelect) {
        tags.append(list.first());
        return;
    }
    for (const Tag &t : list)
        if (!tags.contains(t))
            tags.append(t);
}

QSet<QString> TagsFilter::getTagIds() const
{
    QSet<QString> ids;
    for (const Tag &t : tags)
        ids.insert(t.id);
    return ids;
}

bool TagsFilter::matchBillTagIds(const std::optional<QStringList> &billTagIds) const
{
    return matchTags(billTagIds, getTagIds(), mode);
}

bool TagsFilter::matchTags(
    const std::optional<QStringList> &billTagIds, const QSet<QString> &filterTagIds, TagMatchMode mode)
{
    // An empty filter matches no bill; a caller that wants it to mean "no limit" has to ask
    // hasFilter first.
    if (!billTagIds || billTagIds->isEmpty() || filterTagIds.isEmpty())
        return false;
    // With a and b in the filter, a bill tagged a and c fails here but passes in any mode.
    if (mode == TagMatchMode::all) {
        for (const QString &id : filterTagIds)
            if (!billTagIds->contains(id))
                return false;
        return true;
    }
    for (const QString &id : *billTagIds)
        if (filterTagIds.contains(id))
            return true;
    return false;
}

QString TagsFilter::getValue() const
{
    QStringList ids;
    for (const Tag &t : tags)
        ids << t.id;
    return ids.join(u',');
}
