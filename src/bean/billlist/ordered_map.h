#pragma once

#include <QHash>
#include <utility>
#include <vector>

// A map that walks its entries in the order they were first inserted, as
// the screens list categories, tags and groups in bill order.
template<typename K, typename V> class OrderedMap {
public:
    bool contains(const K &key) const { return _index.contains(key); }
    bool isEmpty() const { return _entries.empty(); }
    qsizetype size() const { return qsizetype(_entries.size()); }
    void clear()
    {
        _index.clear();
        _entries.clear();
    }

    const V *find(const K &key) const
    {
        const auto it = _index.constFind(key);
        return it == _index.cend() ? nullptr : &_entries[*it].second;
    }
    V *find(const K &key)
    {
        const auto it = _index.constFind(key);
        return it == _index.cend() ? nullptr : &_entries[*it].second;
    }
    V value(const K &key, const V &fallback = V()) const
    {
        const V *v = find(key);
        return v ? *v : fallback;
    }
    // The entry under the key, made from `make()` when absent.
    template<typename Make> V &getOrInsert(const K &key, Make make)
    {
        if (V *v = find(key))
            return *v;
        _index.insert(key, _entries.size());
        _entries.emplace_back(key, make());
        return _entries.back().second;
    }
    // Replaces the value; a new key goes last.
    void insert(const K &key, V value)
    {
        if (V *v = find(key)) {
            *v = std::move(value);
            return;
        }
        _index.insert(key, _entries.size());
        _entries.emplace_back(key, std::move(value));
    }

    using Entry = std::pair<K, V>;
    typename std::vector<Entry>::const_iterator begin() const { return _entries.begin(); }
    typename std::vector<Entry>::const_iterator end() const { return _entries.end(); }
    typename std::vector<Entry>::iterator begin() { return _entries.begin(); }
    typename std::vector<Entry>::iterator end() { return _entries.end(); }
    const std::vector<Entry> &entries() const { return _entries; }

private:
    QHash<K, size_t> _index;
    std::vector<Entry> _entries;
};
