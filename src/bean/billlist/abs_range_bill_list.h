#pragma once

#include "bean/asset.h"
#include "bean/billlist/abs_bill_group.h"
#include "bean/billlist/base_stat.h"
#include "bean/billlist/bill_stat_item.h"
#include "bean/billlist/ordered_map.h"
#include "bean/billlist/stat_set.h"
#include "common/records/bill.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// One row of a grouped list: a group header, a bill, or a pack of
// reimbursement records (a bill of type 22 that owns its records).
struct BillListRow {
    AbsBillGroup *group = nullptr;
    const Bill *bill = nullptr;

    bool isGroup() const { return group != nullptr; }
    bool isPack() const { return bill && bill->type == Bill::BaoxiaoPack; }
};

// Sorts bills, cuts them into groups, folds reimbursement records into
// packs and sums every total in one pass. Everything except the bills, the
// sort order and the collapse states is rebuilt from scratch after every
// change. Row pointers stay valid until the next change of the list.
class BillListCore {
public:
    BillListCore(std::optional<Asset> asset, std::optional<QString> currency, bool loadTagStat);
    virtual ~BillListCore();
    BillListCore(const BillListCore &) = delete;
    BillListCore &operator=(const BillListCore &) = delete;

    // The account of the list (in and out parts); pages may replace it.
    std::optional<Asset> asset;
    // Statistics currency; none: the base currency at every rebuild.
    std::optional<QString> currency;
    bool collapsible = false;
    bool defaultCollapsed = false;

    void refresh(const std::optional<QList<Bill>> &bills, bool sortByTimeDesc = true);
    // The same, taking the bills over instead of copying them.
    void refresh(QList<Bill> &&bills, bool sortByTimeDesc = true);
    void append(const QList<Bill> &bills);
    // Replaces the bill with the same id in place.
    bool update(const std::optional<Bill> &bill);
    bool remove(const Bill &bill);
    virtual void reset();

    bool isGroupCollapsed(AbsBillGroup &group) const;
    void toggleGroupCollapse(AbsBillGroup &group);
    void resetGroupCollapsed() { _collapseStates.clear(); }
    void setCollapseParam()
    {
        collapsible = true;
        defaultCollapsed = true;
    }
    // Header row of the group that starts on the day of this time.
    std::optional<int> getGroupIndex(qint64 time) const;

    const QList<Bill> &bills() const { return _bills; }
    const std::vector<BillListRow> &items() const { return _items; }
    const StatSet &statSet() const { return _statSet; }
    double totalIncome() const { return _statSet.totalIncome(); }
    double totalSpend() const { return _statSet.totalSpend(); }
    double jieYu() const { return _statSet.jieYu(); }
    // Category type (0 expense, 1 income) to category id to its statistics.
    const OrderedMap<int, OrderedMap<qint64, CategoryStat>> &categoryStats() const { return _categoryStats; }
    // Bill type to tag id to the tag's statistics.
    const OrderedMap<int, OrderedMap<QString, TagStat>> &tagStats() const { return _tagStats; }
    const QMap<int, int> &typeCounts() const { return _typeCounts; }
    const OrderedMap<QString, bool> &collapseStates() const { return _collapseStates; }
    const QHash<QString, int> &dayPositions() const { return _dayPositions; }
    bool sortByTimeDesc() const { return _sortByTimeDesc; }
    bool loadTagStat() const { return _loadTagStat; }

    // What the sort compares, apart from the bills it orders.
    struct SortKey {
        qint64 time;
        qint64 packId;
        qint64 id;
        qsizetype index;
    };

    // What the walk reads of a bill, gathered in one pass over the bills so
    // that grouping, rows and sums run over a dense array and leave the
    // large records alone.
    struct BillView {
        qint64 time;
        qint64 packId;
        qint64 id;
        qint64 assetid;
        qint64 cateid; // -1 without
        double packAmount; // a record's amount in the base currency
        double categoryAmount;
        qint64 imageCount;
        std::uint32_t index; // of the bill in bills()
        std::uint32_t firstPart; // of its sums' parts
        int type;
        int categoryType; // of its category, -1 without
        std::uint8_t partCount;
        std::uint8_t categoryKind; // 0 none, 1 spending, 2 income
        bool marked; // brought a last-row mark along
    };
    // One addition to a set of the list and of the bill's group.
    struct SumPart {
        std::uint8_t adder;
        double value;
    };

protected:
    // Whether a bill at `time` belongs to the group of the bill walked
    // before it (at `previous`; none for the first bill).
    virtual bool isSameGroup(qint64 time, std::optional<qint64> previous) = 0;
    virtual std::unique_ptr<AbsBillGroup> buildGroup(const Bill &bill) = 0;
    // The day key under which a group starting at this time is found;
    // lists that know the day already spare the local-time lookup.
    virtual QString groupPosKey(qint64 time);

private:
    // Bills the list owns (packs, marked copies of bills), at addresses that
    // stay put while more are added; their storage serves the next rebuild.
    class OwnedBills {
    public:
        Bill *add(); // a new bill
        Bill *add(const Bill &bill); // a copy
        void clear();

    private:
        static constexpr size_t kChunk = 64;
        std::vector<Bill> &room(); // a chunk with room for one more
        std::vector<std::vector<Bill>> _chunks;
        size_t _used = 0; // chunks holding bills
    };

    void setup();
    // Fills the views from the bills, in their order; false when they are
    // not in the order asked for.
    bool collect(const std::optional<QString> &statCurrency, qint64 accountId);
    // Puts bills and views in the order asked for.
    void reorder();
    void onAddCategoryStat(const BillView &view, const Bill &bill);
    void onAddTagStat(const Bill &bill, const StatSet &item);

    QList<Bill> _bills;
    QList<Bill> _spare; // storage for a load copied into order
    std::vector<BillListRow> _items;
    std::vector<std::unique_ptr<AbsBillGroup>> _groups;
    OwnedBills _packs;
    StatSet _statSet;
    OrderedMap<QString, bool> _collapseStates;
    OrderedMap<int, OrderedMap<qint64, CategoryStat>> _categoryStats;
    CategoryStat *_lastCategory = nullptr; // the entry the last bill went to
    qint64 _lastCategoryId = -1;
    int _lastCategoryType = -1;
    OrderedMap<int, OrderedMap<QString, TagStat>> _tagStats;
    QHash<QString, int> _dayPositions;
    QMap<int, int> _typeCounts;
    std::vector<SortKey> _sortKeys; // kept between rebuilds to spare the allocation
    std::vector<BillView> _views;
    std::vector<SumPart> _parts;
    std::vector<BillFigures> _tagItems; // each view's item, when tags are counted
    bool _sortByTimeDesc = true;
    bool _loadTagStat;
};

// A grouped list whose groups are all of one type.
template<typename G> class AbsRangeBillList : public BillListCore {
public:
    using BillListCore::BillListCore;
    using Group = G;

    // The group of a header row, or null for a bill or pack row.
    G *groupAt(qsizetype row) const { return static_cast<G *>(items().at(row).group); }

protected:
    virtual std::unique_ptr<G> buildNewGroup(const Bill &bill) = 0;

private:
    std::unique_ptr<AbsBillGroup> buildGroup(const Bill &bill) final { return buildNewGroup(bill); }
};
