/*
 * Reads one page of a data pull strictly: a wrong container type or a missing required key throws
 * instead of giving a partial page. Changed records, deleted ids and categories are collected
 * first, then SyncParams reads the paging cursor from the same object. As errors are thrown, a
 * caller does not receive records without their cursor.
 */
#include "core/network/parser/sync_result_pull.h"

#include "common/json/json_field.h"

namespace {
constexpr const char *kPage = "SyncResultPull";

// Null passes through, so each caller decides what it means; any other value that is not an array
// throws.
const Json &arrayOrNull(const Json &map, const char *key)
{
    const Json &v = fieldOf(map, key);
    if (!v.is_null() && !v.is_array())
        throw JsonFormatError(
            QStringLiteral("%1.%2 is not a list").arg(QLatin1String(kPage), QLatin1String(key)));
    return v;
}
} // namespace

SyncParams SyncParams::fromJson(const Json &map)
{
    SyncParams p;
    p.bookid = reqInt(map, "bookid", "SyncParams");
    p.pageoffset = reqInt(map, "pageoffset", "SyncParams");
    // Only 1 means that more follows; 0, 2 or another integer reads as false.
    p.hasmore = reqInt(map, "hasmore", "SyncParams") == 1;
    p.pagesign = optText(map, "pagesign", "SyncParams");
    p.count = reqInt(map, "count", "SyncParams");
    const Json &times = fieldOf(map, "lasttimes");
    if (!times.is_null()) {
        if (!times.is_object())
            throw JsonFormatError(QStringLiteral("SyncParams.lasttimes is not a map"));
        // The values are checked before the map is stored, so a set lasttimes holds integers only.
        // A value written as 5.0 is a float and throws.
        for (auto it = times.begin(); it != times.end(); ++it)
            if (!it.value().is_number_integer())
                throw JsonFormatError(QStringLiteral("SyncParams.lasttimes.%1 is not an integer")
                                          .arg(QString::fromStdString(it.key())));
        p.lasttimes = times;
    }
    return p;
}

std::optional<SyncResultPull> SyncResultPull::fromJson(const std::optional<Json> &data)
{
    if (!data || data->is_null())
        return std::nullopt;
    if (!data->is_object())
        throw JsonFormatError(QStringLiteral("SyncResultPull is not a map"));
    const Json &d = *data;
    SyncResultPull page;
    if (const Json &changes = arrayOrNull(d, "changes"); changes.is_array()) {
        QList<Bill> bills;
        bills.reserve(changes.size());
        // A bill whose reader yields none is skipped, so the list can be shorter than the array.
        for (const Json &e : changes)
            if (std::optional<Bill> bill = Bill::fromJson(e))
                bills.append(std::move(*bill));
        page.changes = std::move(bills);
    }
    // Tested ahead of the lookup so that an absent key is reported as missing, apart from one that
    // is present but null.
    if (!hasKey(d, "deletes"))
        throw MissingKeysError(QStringLiteral("SyncResultPull"), { QStringLiteral("deletes") });
    const Json &deletes = arrayOrNull(d, "deletes");
    if (deletes.is_null())
        throw JsonFormatError(QStringLiteral("SyncResultPull.deletes is null"));
    // An empty array leaves the field unset, unlike "changes" and "categories", where [] gives an
    // empty list.
    if (!deletes.empty()) {
        QList<qint64> ids;
        for (const Json &e : deletes)
            ids << intValue(e, "deletes", kPage);
        page.deletes = std::move(ids);
    }
    if (const Json &cates = arrayOrNull(d, "categories"); cates.is_array()) {
        QList<Category> list;
        for (const Json &e : cates)
            if (std::optional<Category> c = Category::fromJson(e))
                list.append(std::move(*c));
        page.categories = std::move(list);
    }
    // The paging keys sit beside the record arrays, so the whole object is handed over.
    page.params = SyncParams::fromJson(d);
    return page;
}
