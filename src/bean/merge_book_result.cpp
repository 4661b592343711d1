/*
 * Reads the three counts of a book merge from a server map; a count that is null or does not parse
 * becomes 0.
 */
#include "bean/merge_book_result.h"

#include "common/json/json_field.h"

MergeBookResult MergeBookResult::fromJson(const Json &map)
{
    MergeBookResult r;
    if (!map.is_object())
        return r;
    const auto count = [&map](const char *key) {
        const auto it = map.find(key);
        return it == map.end() ? 0 : parseAsInt(*it, 0);
    };
    r.billCount = count("billCount");
    r.categoryCount = count("categoryCount");
    r.memberCount = count("memberCount");
    return r;
}
