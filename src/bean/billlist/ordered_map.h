#pragma once

#include <QHash>
#include <utility>
#include <vector>

// A map that walks its entries in the order they were first inserted, as
// the screens list categories, tags and groups in bill order.
template<typename K, typename V> class OrderedMap {
public:
    bool contains(const K &key) const { return find(key) != nullptr; }
    bool isEmpty() const { return _entries.empty(); }
    qsizetype size() const { return qsizetype(_entries.size()); }
    void clear()
    {
        _index.clear();
        _entries.clear();
    }

    const V *find(const K &key) const
    {
        const qsizetype i = indexOf(key);
        return i < 0 ? nullptr : &_entries[size_t(i)].second;
    }
    V *find(const K &key)
    {
        const qsizetype i = indexOf(key);
        return i < 0 ? nullptr : &_entries[size_t(i)].second;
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
        _entries.emplace_back(key, make());
        indexLast();
        return _entries.back().second;
    }
    // Replaces the value; a new key goes last.
    void insert(const K &key, V value)
    {
        if (V *v = find(key)) {
            *v = std::move(value);
            return;
        }
        _entries.emplace_back(key, std::move(value));
        indexLast();
    }

    using Entry = std::pair<K, V>;
    typename std::vector<Entry>::const_iterator begin() const { return _entries.begin(); }
    typename std::vector<Entry>::const_iterator end() const { return _entries.end(); }
    typename std::vector<Entry>::iterator begin() { return _entries.begin(); }
    typename std::vector<Entry>::iterator end() { return _entries.end(); }
    const std::vector<Entry> &entries() const { return _entries; }

private:
    // Most maps here hold a handful of entries (bill types, a day's
    // categories), where a scan beats hashing; the index is built only once
    // a map grows past that.
    static constexpr size_t kScanLimit = 8;

    qsizetype indexOf(const K &key) const
    {
        if (_entries.size() <= kScanLimit) {
            for (size_t i = 0; i < _entries.size(); ++i) {
                if (_entries[i].first == key)
                    return qsizetype(i);
            }
            return -1;
        }
        const auto it = _index.constFind(key);
        return it == _index.cend() ? -1 : qsizetype(*it);
    }
    void indexLast()
    {
        const size_t n = _entries.size();
        if (n <= kScanLimit)
            return;
        if (n == kScanLimit + 1) {
            for (size_t i = 0; i < n; ++i)
                _index.insert(_entries[i].first, i);
            return;
        }
        _index.insert(_entries.back().first, n - 1);
    }

    QHash<K, size_t> _index;
    std::vector<Entry> _entries;
};
