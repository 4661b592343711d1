#include "core/l10n/message_tables.h"

#include "core/l10n/message_registry.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

QString fillMessage(const Message &message, const QString *args, int argCount)
{
    if (message.segmentCount == 0)
        return QString::fromRawData(reinterpret_cast<const QChar *>(message.text), message.length);
    qsizetype size = 0;
    for (int i = 0; i < message.segmentCount; ++i) {
        const MessageSegment &s = message.segments[i];
        size += s.arg < 0 ? s.length : (s.arg < argCount ? args[s.arg].size() : 3);
    }
    QString out;
    out.reserve(size);
    for (int i = 0; i < message.segmentCount; ++i) {
        const MessageSegment &s = message.segments[i];
        if (s.arg < 0)
            out.append(QStringView(s.text, s.length));
        else if (s.arg < argCount)
            out.append(args[s.arg]);
        else
            out.append(u'{' + QString::number(s.arg) + u'}');
    }
    return out;
}

QString lookupMessage(const MessageTables &tables, int id, const QString *args, int argCount)
{
    if (const std::optional<CatalogueId> catalogue = MessageRegistry::instance().currentCatalogue()) {
        const Message &entry = tables.catalogues[static_cast<int>(*catalogue)][id];
        if (entry.present)
            return fillMessage(entry, args, argCount);
    }
    return fillMessage(tables.defaults[id], args, argCount);
}

namespace {
int scanForKey(const MessageTables &tables, QStringView key)
{
    for (int i = 0; i < tables.keyCount; ++i)
        if (key == QLatin1StringView(tables.keyNames[i]))
            return i;
    return -1;
}

// The key ids of one table set sorted by name. Tables are told apart by
// where their names are; a found id is checked against its name, so an
// index left from other tables at the same place is made again.
struct KeyIndex {
    const char *const *names = nullptr;
    int count = 0;
    std::vector<std::pair<QLatin1StringView, int>> sorted;

    void build(const MessageTables &tables)
    {
        names = tables.keyNames;
        count = tables.keyCount;
        sorted.clear();
        sorted.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            sorted.emplace_back(QLatin1StringView(tables.keyNames[i]), i);
        // Stable: of two equal names the first id wins, as a scan finds it.
        std::stable_sort(sorted.begin(), sorted.end(),
            [](const auto &a, const auto &b) { return QtPrivate::compareStrings(a.first, b.first) < 0; });
    }
    int find(QStringView key) const
    {
        const auto it = std::lower_bound(sorted.begin(), sorted.end(), key,
            [](const auto &entry, QStringView k) { return QtPrivate::compareStrings(entry.first, k) < 0; });
        return it != sorted.end() && it->first == key ? it->second : -1;
    }
};
} // namespace

int messageKeyId(const MessageTables &tables, QStringView key)
{
    // Looked up for every row a list builds: a scan compared the key with
    // each of some thousands of names.
    static std::mutex lock;
    static KeyIndex index;
    const std::lock_guard<std::mutex> locked(lock);
    if (index.names != tables.keyNames || index.count != tables.keyCount)
        index.build(tables);
    const int id = index.find(key);
    if (id >= 0 && key == QLatin1StringView(tables.keyNames[id]))
        return id;
    // Not in the index: absent, or the index is of other tables that were
    // at the same place.
    const int scanned = scanForKey(tables, key);
    if (scanned >= 0)
        index.build(tables);
    return scanned;
}
