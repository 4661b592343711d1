#pragma once

#include "bean/billlist/bill_stat_item.h"
#include "common/records/bill.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The statistics items of the bills whose figures take decimal sums
// (refunds, reimbursements, converted currencies, records added to packs),
// kept from one rebuild of a list to the next under the bill's id, so a
// rebuild works them out again only for bills that changed. Other bills are
// cheaper to work out than to look up. An entry holds the shared boxes the
// item was made from: a holder that changes a shared box copies it first,
// so a changed extra or sub-bill list shows as another box; boxes that are
// not shared are compared by value. The item is kept as its few words that
// are not 0.
class BillFiguresCache {
public:
    // Whether the bill's item is worth keeping.
    static bool worthKeeping(const Bill &bill)
    {
        if (bill.type == Bill::BaoxiaoRecord || bill.type == Bill::Baoxiao)
            return true;
        const BillExtra *e = bill.extra ? &*bill.extra : nullptr;
        return e && (e->curr || (e->rfds && !e->rfds->isEmpty()));
    }

    // Starts a walk of about `bills` bills in `currency`; items of another
    // currency are dropped.
    void begin(const std::optional<QString> &currency, qsizetype bills = 0);
    // The bill's item, as BillStatItem::fromBill gives it in the walk's
    // currency. Valid until the next call.
    const BillFigures &of(const Bill &bill);
    // The handle of the bill last given to `of`, valid until `end`.
    std::int32_t lastHandle() const { return _current; }
    // Decimal::add(before, amount) for the pack that the bill of `handle`
    // joins, kept with that bill's item.
    double packSum(std::int32_t handle, double before, double amount);
    // Drops the items of bills the walk did not meet.
    void end();
    void clear();

private:
    struct Part {
        std::uint16_t word; // 8-byte word of the item
        std::uint64_t bits;
    };
    struct Entry {
        qint64 id;
        double money;
        int type;
        bool taken; // moved on to the walk's new entries
        std::uint16_t partCount;
        std::uint32_t firstPart;
        qsizetype imageCount;
        // The last pack sum the bill was added to: from, added, made.
        double sumBefore;
        double sumAmount;
        double sum;
        CowBox<BillExtra> extra;
        CowBox<QList<Bill>> refundBills;
        CowBox<QList<Bill>> baoxiaoBills;
    };

    // Fills `_item` from the bill and `entry` (its parts appended to `parts`).
    void compute(const Bill &bill, Entry &entry, std::vector<Part> &parts);
    void unpack(const Entry &entry, const std::vector<Part> &parts);
    void leaveOrder();
    Entry *findPrevious(qint64 id);
    static bool matches(Entry &entry, const Bill &bill);

    std::optional<QString> _currency;
    // While the walk meets the bills in the order of the walk before, it
    // reads and mends `_previous` in place; from the first bill out of that
    // order on, it builds `_next` from what it finds in `_previous`.
    std::vector<Entry> _previous, _next;
    std::vector<Part> _previousParts, _nextParts;
    size_t _livePartsOfPrevious = 0;
    bool _inOrder = true;
    qsizetype _pos = 0;
    // Ids and positions in `_previous` by id, made on the first bill met out
    // of order.
    std::vector<std::pair<qint64, qsizetype>> _index;
    bool _indexed = false;
    qsizetype _cursor = 0;
    BillFigures _item;
    // Position of the bill last given to `of` among the walk's entries:
    // `_previous` while in order, else `_next`, which starts with the same.
    std::int32_t _current = -1;
    Entry &entryAt(std::int32_t handle) { return (_inOrder ? _previous : _next)[size_t(handle)]; }
    // The words of `_item` that are not 0: cleared one by one before the
    // next item, which is much cheaper than clearing the whole set.
    std::uint16_t _setWords[sizeof(BillFigures) / sizeof(std::uint64_t)];
    std::uint16_t _setCount = 0;
};
