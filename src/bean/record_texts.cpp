/*
 * Gives a record's text through one shared lookup, or the English text passed by the caller while
 * that lookup is empty.
 */
#include "bean/record_texts.h"

namespace {
RecordTextLookup &lookup()
{
    static RecordTextLookup l;
    return l;
}
} // namespace

QString recordText(const char *key, const char *english)
{
    const QString fallback = QString::fromUtf8(english);
    const auto &l = lookup();
    return l ? l(key, fallback) : fallback;
}

void setRecordTextLookup(RecordTextLookup l)
{
    lookup() = std::move(l);
}
