#include "bean/billlist/bill_figures_cache.h"

#include "bean/billlist/bill_stat_item.h"
#include "common/money/decimal.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

// The item is read and written as 8-byte words.
static_assert(std::is_trivially_copyable_v<BillFigures>);
static_assert(sizeof(BillFigures) % sizeof(std::uint64_t) == 0);
constexpr size_t kWords = sizeof(BillFigures) / sizeof(std::uint64_t);

std::uint64_t wordAt(const BillFigures &set, size_t word)
{
    std::uint64_t bits;
    std::memcpy(&bits, reinterpret_cast<const char *>(&set) + word * sizeof bits, sizeof bits);
    return bits;
}

void setWord(BillFigures &set, size_t word, std::uint64_t bits)
{
    std::memcpy(reinterpret_cast<char *>(&set) + word * sizeof bits, &bits, sizeof bits);
}

qsizetype imageCountOf(const Bill &bill)
{
    return bill.images ? bill.images->size() : 0;
}

// The same amounts from the same currency figures: what a sub-bill adds to
// its bill's refund or reimbursed total.
bool sameSubBills(const CowBox<QList<Bill>> &a, const CowBox<QList<Bill>> &b)
{
    if (a.sharesWith(b) || (!a && !b))
        return true;
    if (!a || !b || a->size() != b->size())
        return false;
    for (qsizetype i = 0; i < a->size(); ++i) {
        const Bill &x = a->at(i), &y = b->at(i);
        if (x.money != y.money || !(x.extra == y.extra))
            return false;
    }
    return true;
}

// Takes the bill's box when it holds an equal value, so the next walk finds
// the very box and need not compare values again.
template<typename T> bool adopt(CowBox<T> &held, const CowBox<T> &given, bool same)
{
    if (same && held && !held.sharesWith(given))
        held = given;
    return same;
}

} // namespace

void BillFiguresCache::begin(const std::optional<QString> &currency, qsizetype bills)
{
    if (currency != _currency) {
        clear();
        _currency = currency;
    }
    if (_previous.empty())
        _previous.reserve(size_t(bills));
    _inOrder = true;
    _pos = 0;
    _cursor = 0;
    _livePartsOfPrevious = 0;
    _current = -1;
}

void BillFiguresCache::end()
{
    if (_inOrder) {
        _previous.resize(size_t(_pos)); // bills not met let go of their boxes
        // Items worked out again leave their old parts behind.
        if (_previousParts.size() > 2 * _livePartsOfPrevious + 64) {
            std::vector<Part> parts;
            parts.reserve(_livePartsOfPrevious);
            for (Entry &e : _previous) {
                const auto first = _previousParts.begin() + e.firstPart;
                e.firstPart = std::uint32_t(parts.size());
                parts.insert(parts.end(), first, first + e.partCount);
            }
            _previousParts.swap(parts);
        }
    } else {
        _previous.swap(_next);
        _previousParts.swap(_nextParts);
    }
    _next.clear();
    _nextParts.clear();
    _index.clear();
    _indexed = false;
    _current = -1;
}

void BillFiguresCache::clear()
{
    _previous.clear();
    _next.clear();
    _previousParts.clear();
    _nextParts.clear();
    _index.clear();
    _indexed = false;
    _inOrder = true;
    _pos = 0;
    _cursor = 0;
    _current = -1;
}

void BillFiguresCache::compute(const Bill &bill, Entry &e, std::vector<Part> &parts)
{
    _item = BillFigures();
    BillStatItem::split(_item, bill, false, _currency);
    e.firstPart = std::uint32_t(parts.size());
    _setCount = 0;
    for (size_t w = 0; w < kWords; ++w)
        if (const std::uint64_t bits = wordAt(_item, w)) {
            parts.push_back({ std::uint16_t(w), bits });
            _setWords[_setCount++] = std::uint16_t(w);
        }
    e.partCount = _setCount;
}

void BillFiguresCache::unpack(const Entry &e, const std::vector<Part> &parts)
{
    for (std::uint16_t i = 0; i < _setCount; ++i)
        setWord(_item, _setWords[i], 0);
    const Part *part = parts.data() + e.firstPart;
    for (std::uint16_t i = 0; i < e.partCount; ++i) {
        setWord(_item, part[i].word, part[i].bits);
        _setWords[i] = part[i].word;
    }
    _setCount = e.partCount;
}

void BillFiguresCache::leaveOrder()
{
    _inOrder = false;
    _next.clear();
    _nextParts.clear();
    _next.reserve(_previous.size() + 1);
    _nextParts.reserve(_previousParts.size());
    for (qsizetype i = 0; i < _pos; ++i) {
        Entry &e = _previous[size_t(i)];
        const auto first = _previousParts.begin() + e.firstPart;
        _next.push_back(std::move(e));
        _next.back().firstPart = std::uint32_t(_nextParts.size());
        _nextParts.insert(_nextParts.end(), first, first + _next.back().partCount);
        e.taken = true;
    }
    _cursor = _pos;
}

BillFiguresCache::Entry *BillFiguresCache::findPrevious(qint64 id)
{
    // Mostly the rest of the walk keeps the order of the walk before.
    if (_cursor < qsizetype(_previous.size()) && _previous[size_t(_cursor)].id == id)
        return &_previous[size_t(_cursor++)];
    if (!_indexed) {
        _index.resize(_previous.size());
        for (size_t i = 0; i < _previous.size(); ++i)
            _index[i] = { _previous[i].id, qsizetype(i) };
        std::sort(_index.begin(), _index.end()); // the first of equal ids comes first
        _indexed = true;
    }
    const auto it = std::lower_bound(
        _index.begin(), _index.end(), id, [](const auto &entry, qint64 key) { return entry.first < key; });
    if (it == _index.end() || it->first != id)
        return nullptr;
    _cursor = it->second + 1;
    return &_previous[size_t(it->second)];
}

bool BillFiguresCache::matches(Entry &e, const Bill &bill)
{
    if (e.taken || e.id != bill.id || e.type != bill.type || e.money != bill.money
        || e.imageCount != imageCountOf(bill))
        return false;
    return adopt(e.extra, bill.extra, e.extra == bill.extra)
        && adopt(e.refundBills, bill.refundBills, sameSubBills(e.refundBills, bill.refundBills))
        && adopt(e.baoxiaoBills, bill.baoxiaoBills, sameSubBills(e.baoxiaoBills, bill.baoxiaoBills));
}

const BillFigures &BillFiguresCache::of(const Bill &bill)
{
    const auto fresh = [&bill] {
        constexpr double none = std::numeric_limits<double>::quiet_NaN();
        return Entry { bill.id, bill.money, bill.type, false, 0, 0, imageCountOf(bill), none, none, none,
            bill.extra, bill.refundBills, bill.baoxiaoBills };
    };
    if (_inOrder) {
        if (_pos < qsizetype(_previous.size()) && _previous[size_t(_pos)].id == bill.id) {
            Entry &e = _previous[size_t(_pos++)];
            if (matches(e, bill))
                unpack(e, _previousParts);
            else {
                e = fresh(); // changed in place: its new parts go to the end
                compute(bill, e, _previousParts);
            }
            _livePartsOfPrevious += e.partCount;
            _current = std::int32_t(_pos - 1);
            return _item;
        }
        if (_pos == qsizetype(_previous.size())) {
            // Bills after the last walk's (all of them on the first walk).
            _previous.push_back(fresh());
            ++_pos;
            compute(bill, _previous.back(), _previousParts);
            _livePartsOfPrevious += _previous.back().partCount;
            _current = std::int32_t(_pos - 1);
            return _item;
        }
        leaveOrder();
    }
    Entry *previous = findPrevious(bill.id);
    if (previous && matches(*previous, bill)) {
        unpack(*previous, _previousParts);
        const auto first = _previousParts.begin() + previous->firstPart;
        _next.push_back(std::move(*previous));
        previous->taken = true;
        _next.back().firstPart = std::uint32_t(_nextParts.size());
        _nextParts.insert(_nextParts.end(), first, first + _next.back().partCount);
        _current = std::int32_t(_next.size() - 1);
        return _item;
    }
    _next.push_back(fresh());
    compute(bill, _next.back(), _nextParts);
    _current = std::int32_t(_next.size() - 1);
    return _item;
}

double BillFiguresCache::packSum(std::int32_t handle, double before, double amount)
{
    if (handle < 0)
        return Decimal::add(before, amount);
    Entry &e = entryAt(handle);
    if (e.sumBefore == before && e.sumAmount == amount)
        return e.sum;
    const double sum = Decimal::add(before, amount);
    e.sumBefore = before;
    e.sumAmount = amount;
    e.sum = sum;
    return sum;
}
