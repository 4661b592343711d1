#pragma once

#include "bean/currency.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// Currency code to its row (or none when the row is not known), in the order
// the codes were first put in. A code can be marked as no longer listed by
// the server: its row is then the last price known for it.
class CurrencyPriceMap {
public:
    using Entry = std::pair<QString, std::optional<Currency>>;

    bool contains(const QString &code) const { return find(code) != nullptr; }
    // The row under the code; none when the code is absent or has no row.
    std::optional<Currency> row(const QString &code) const
    {
        const Entry *e = find(code);
        return e ? e->second : std::nullopt;
    }
    // Replaces the row of a code already present, keeping its place.
    void put(const QString &code, std::optional<Currency> row)
    {
        for (Entry &e : _entries)
            if (e.first == code) {
                e.second = std::move(row);
                return;
            }
        _entries.emplace_back(code, std::move(row));
    }

    void markUnlisted(const QString &code) { _unlisted.insert(code); }
    bool isUnlisted(const QString &code) const { return _unlisted.contains(code); }

    QStringList keys() const
    {
        QStringList out;
        for (const Entry &e : _entries)
            out << e.first;
        return out;
    }
    const std::vector<Entry> &entries() const { return _entries; }
    int size() const { return int(_entries.size()); }
    bool empty() const { return _entries.empty(); }
    void clear()
    {
        _entries.clear();
        _unlisted.clear();
    }

private:
    const Entry *find(const QString &code) const
    {
        for (const Entry &e : _entries)
            if (e.first == code)
                return &e;
        return nullptr;
    }

    std::vector<Entry> _entries;
    QSet<QString> _unlisted;
};
