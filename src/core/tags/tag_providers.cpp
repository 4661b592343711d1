/*
 * Holds the shared reload counters and the chosen tags in function-local statics, created on first
 * use and the same for every caller. Pages connect to their changed signals, which are emitted
 * even when the new tags equal the old.
 */
#include "core/tags/tag_providers.h"

void CounterProvider::increment()
{
    ++_state;
    emit changed(_state);
}

CounterProvider &refreshTagsSelectProvider()
{
    static CounterProvider provider;
    return provider;
}

CounterProvider &refreshTagListProvider()
{
    static CounterProvider provider;
    return provider;
}

CounterProvider &refreshArchiveTagProvider()
{
    static CounterProvider provider;
    return provider;
}

void refreshAllTagLists()
{
    refreshTagListProvider().increment();
    refreshArchiveTagProvider().increment();
    refreshTagsSelectProvider().increment();
}

void BillTagsProvider::setTags(QList<Tag> tags)
{
    _tags = std::move(tags);
    emit changed();
}

BillTagsProvider &billTagsProvider()
{
    static BillTagsProvider provider;
    return provider;
}
