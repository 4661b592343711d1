#include "bean/billlist/abs_range_bill_list.h"

#include "bean/billlist/bill_groups.h"
#include "common/money/decimal.h"
#include "common/records/record_services.h"

#include <algorithm>
#include <array>

namespace {

using SortKey = BillListCore::SortKey;

// Bill::sortByTime's order (time, then pack id, then id; ties keep their
// input order), newest first when `desc`.
bool before(const SortKey &a, const SortKey &b, bool desc)
{
    if (a.time != b.time)
        return desc ? b.time < a.time : a.time < b.time;
    if (a.packId != b.packId)
        return desc ? b.packId < a.packId : a.packId < b.packId;
    if (a.id != b.id)
        return desc ? b.id < a.id : a.id < b.id;
    return a.index < b.index;
}

SortKey keyOf(const Bill &b, qsizetype index)
{
    return { b.time, b.packId, b.id, index };
}

// Fills `keys` with the bills' positions in sorted order; false when they
// are in order already, as loads usually are. The keys are sorted apart
// from the bills: moving and comparing 1 kB records through every pass is
// what made the sort slow.
bool sortOrder(const Bill *bills, qsizetype n, bool desc, std::vector<SortKey> &keys)
{
    keys.resize(size_t(n));
    bool sorted = true;
    for (qsizetype i = 0; i < n; ++i) {
        keys[size_t(i)] = keyOf(bills[i], i);
        if (i > 0 && sorted && before(keys[size_t(i)], keys[size_t(i - 1)], desc))
            sorted = false;
    }
    if (sorted)
        return false;
    std::sort(
        keys.begin(), keys.end(), [desc](const SortKey &a, const SortKey &b) { return before(a, b, desc); });
    return true;
}

// Moves every bill to its sorted place, one cycle of the permutation at a
// time, so no second array of bills is needed.
void permute(Bill *bills, std::vector<SortKey> &keys)
{
    const qsizetype n = qsizetype(keys.size());
    for (qsizetype start = 0; start < n; ++start) {
        if (keys[size_t(start)].index == start)
            continue;
        Bill held = std::move(bills[start]);
        qsizetype j = start;
        for (;;) {
            const qsizetype from = keys[size_t(j)].index;
            keys[size_t(j)].index = j;
            if (from == start) {
                bills[j] = std::move(held);
                break;
            }
            bills[j] = std::move(bills[from]);
            j = from;
        }
    }
}

} // namespace

BillListCore::BillListCore(std::optional<Asset> asset, std::optional<QString> currency, bool loadTagStat)
    : asset(std::move(asset))
    , currency(std::move(currency))
    , _loadTagStat(loadTagStat)
{
}

BillListCore::~BillListCore() = default;

void BillListCore::refresh(const std::optional<QList<Bill>> &bills, bool sortByTimeDesc)
{
    _sortByTimeDesc = sortByTimeDesc;
    const QList<Bill> none;
    const QList<Bill> &source = bills ? *bills : none;
    const qsizetype n = source.size();
    const bool reorder = sortOrder(source.constData(), n, sortByTimeDesc, _sortKeys);
    if (!reorder) {
        // Loads come in order: the rows refer to the caller's bills.
        _bills = source;
        setup(true);
        return;
    }
    // Copied straight into sorted order, into the storage of the last load
    // when it fits: first writes to a fresh buffer of this size cost more
    // than the whole rebuild. `source` may share its data with ours, which
    // clear() then leaves alone.
    if (_bills.capacity() > 2 * n + 64 || _bills.isSharedWith(source))
        _bills = QList<Bill>();
    else
        _bills.clear();
    _bills.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        _bills.append(source.at(_sortKeys[size_t(i)].index));
    setup(true);
}

void BillListCore::refresh(QList<Bill> &&bills, bool sortByTimeDesc)
{
    _bills = std::move(bills);
    _sortByTimeDesc = sortByTimeDesc;
    setup();
}

void BillListCore::append(const QList<Bill> &bills)
{
    _bills.append(bills);
    _sortByTimeDesc = true;
    setup();
}

bool BillListCore::update(const std::optional<Bill> &bill)
{
    if (!bill)
        return false;
    const qsizetype i = _bills.indexOf(*bill);
    if (i < 0)
        return false;
    _bills[i] = *bill;
    setup();
    return true;
}

bool BillListCore::remove(const Bill &bill)
{
    const qsizetype i = _bills.indexOf(bill);
    if (i < 0)
        return false;
    _bills.removeAt(i);
    setup();
    return true;
}

void BillListCore::reset()
{
    _statSet = StatSet();
    _items.clear();
    _groups.clear();
    _packs.clear();
    _categoryStats.clear();
    _dayPositions.clear();
    _tagStats.clear();
    _typeCounts.clear();
}

bool BillListCore::isGroupCollapsed(AbsBillGroup &group) const
{
    return _collapseStates.value(group.getCollapseKey(), false);
}

void BillListCore::toggleGroupCollapse(AbsBillGroup &group)
{
    if (!collapsible)
        return;
    const QString key = group.getCollapseKey(); // the group dies in the rebuild
    _collapseStates.insert(key, !_collapseStates.value(key, false));
    setup();
}

std::optional<int> BillListCore::getGroupIndex(qint64 time) const
{
    const auto it = _dayPositions.constFind(billDayKey(time));
    if (it == _dayPositions.cend())
        return std::nullopt;
    return *it;
}

QString BillListCore::groupPosKey(qint64 time)
{
    return billDayKey(time);
}

void BillListCore::setup(bool sorted)
{
    reset();
    if (_bills.isEmpty()) {
        _figures.clear();
        return;
    }
    const qint64 accountId = asset ? asset->assetId : -1;
    if (!sorted && sortOrder(_bills.constData(), _bills.size(), _sortByTimeDesc, _sortKeys))
        permute(_bills.data(), _sortKeys);
    const std::optional<QString> statCurrency = currency ? *currency : recordBaseCurrency();
    _figures.begin(statCurrency, _bills.size());

    const Bill *previous = nullptr;
    AbsBillGroup *group = nullptr;
    Bill *pack = nullptr;
    // Row of the last bill walked (none when its group is folded), and the
    // list's own copy of its bill when the row shows one.
    std::optional<size_t> lastRow;
    Bill *lastOwned = nullptr;
    bool lastFolded = false;
    bool metNewKey = false;
    // Whether the current group shows its rows; read once per group, since
    // its key is a formatted local date.
    bool open = true;
    // The bills are never changed: they may be the caller's. The row that
    // ends a group shows a marked copy the list owns, beside its packs.
    const auto markLastRow = [&] {
        if (lastFolded && pack) {
            pack->isLastInGroup = true;
            return;
        }
        if (!lastRow)
            return;
        if (!lastOwned) {
            _packs.push_back(std::make_unique<Bill>(*_items[*lastRow].bill));
            lastOwned = _packs.back().get();
            _items[*lastRow].bill = lastOwned;
        }
        lastOwned->isLastInGroup = true;
    };
    _items.reserve(size_t(_bills.size()) + 64);
    // Counted apart from the map, which would be searched for every bill.
    constexpr size_t kCountedTypes = 32;
    std::array<int, kCountedTypes> typeCounts {};

    for (const Bill &bill : std::as_const(_bills)) {
        const StatSet &item = _figures.of(bill);
        if (!isSameGroup(bill, previous)) {
            if (group)
                markLastRow();
            _groups.push_back(buildGroup(bill));
            group = _groups.back().get();
            // A pack never reaches into the next group: its row would sit
            // under a day or month its records do not belong to.
            pack = nullptr;
            lastRow.reset();
            lastOwned = nullptr;
            lastFolded = false;
            if (collapsible && !_collapseStates.contains(group->getCollapseKey())) {
                _collapseStates.insert(group->getCollapseKey(), metNewKey ? defaultCollapsed : false);
                metNewKey = true;
            }
            _dayPositions.insert(groupPosKey(bill.time), int(_items.size()));
            _items.push_back({ group, nullptr });
            open = !collapsible || !_collapseStates.value(group->getCollapseKey(), false);
        }

        if (open) {
            if (bill.type == Bill::BaoxiaoRecord) {
                if (!pack || bill.packId != pack->packId || bill.assetid != pack->assetid) {
                    auto made = std::make_unique<Bill>();
                    made->type = Bill::BaoxiaoPack;
                    made->packId = bill.packId;
                    made->userid = bill.userid;
                    made->time = bill.time;
                    made->updatetime = bill.updatetime;
                    made->assetid = bill.assetid;
                    made->status = Bill::StatusSynced;
                    pack = made.get();
                    _packs.push_back(std::move(made));
                    _items.push_back({ nullptr, pack });
                }
                pack->addPackBill(bill, _figures.packSum(pack->money, bill.getMoneyInBase()));
                lastFolded = true;
            } else {
                lastRow = _items.size();
                lastOwned = nullptr;
                const Bill *shown = &bill;
                if (bill.isLastInGroup) {
                    // A mark the bill brought along from elsewhere.
                    _packs.push_back(std::make_unique<Bill>(bill));
                    lastOwned = _packs.back().get();
                    lastOwned->isLastInGroup = false;
                    shown = lastOwned;
                }
                _items.push_back({ nullptr, shown });
                lastFolded = false;
            }
        } else {
            lastRow.reset();
            lastOwned = nullptr;
            lastFolded = false;
        }

        addBillStats(group->statSet, bill, item, accountId, statCurrency);
        addBillStats(_statSet, bill, item, accountId, statCurrency);
        switch (bill.type) {
        case Bill::Spend:
            onAddCategoryStat(bill, item.pureSpend);
            break;
        case Bill::Income:
            onAddCategoryStat(bill, item.pureIncome);
            break;
        case Bill::Baoxiao:
            onAddCategoryStat(bill, item.baoxiaoSpend);
            break;
        case Bill::InterestExpense:
        case Bill::InterestIncome:
            onAddCategoryStat(bill, bill.getMoneyInBase());
            break;
        default:
            break;
        }
        if (bill.type >= 0 && bill.type < int(kCountedTypes))
            ++typeCounts[size_t(bill.type)];
        else
            ++_typeCounts[bill.type];
        if (_loadTagStat)
            onAddTagStat(bill, item);

        previous = &bill;
    }
    if (group)
        markLastRow();
    _figures.end();
    for (size_t type = 0; type < kCountedTypes; ++type)
        if (typeCounts[type] > 0)
            _typeCounts[int(type)] += typeCounts[type];
}

// Adds one bill to a set of the list or of a group. Debt, loan and interest
// parts take the bill's own amount in the base currency, so they count even
// for flagged bills; everything else comes from the bill's statistics item.
void BillListCore::addBillStats(StatSet &s, const Bill &bill, const StatSet &it, qint64 accountId,
    const std::optional<QString> &statCurrency) const
{
    const auto listAmount = [&] { return bill.getMoneyInBase(statCurrency); };
    const auto baseAmount = [&] { return bill.getMoneyInBase(); };
    const auto addIfPositive = [&s](void (StatSet::*add)(double), double v) {
        if (v > 0)
            (s.*add)(v);
    };

    switch (bill.type) {
    case Bill::Spend:
    case Bill::Income:
        addIfPositive(&StatSet::addPureSpend, it.pureSpend);
        addIfPositive(&StatSet::addPureIncome, it.pureIncome);
        addIfPositive(&StatSet::addRefundIncome, it.refundIncome);
        addIfPositive(&StatSet::addRefundSpend, it.refundSpend);
        if (bill.assetid == accountId) {
            if (bill.type == Bill::Spend)
                s.addSpendOut(listAmount());
            else
                s.addIncomeIn(listAmount());
        }
        break;
    case Bill::Transfer:
    case Bill::CreditRepay: {
        if (it.transferFee > 0) {
            s.addTransferFee(it.transferFee);
            if (bill.fromid == accountId)
                s.addTransferFeeOut(it.transferFee);
        }
        const bool transfer = bill.type == Bill::Transfer;
        const double moved = transfer ? it.transfer : it.creditHuanKuan;
        if (transfer)
            s.addTransfer(moved);
        else
            s.addCreditHuanKuan(moved);
        double in = 0;
        bool received = false;
        if (bill.fromid == accountId) {
            if (transfer)
                s.addTransferOut(moved);
            else
                s.addCreditHuanKuanOut(moved);
        } else if (bill.targetid == accountId) {
            const bool converted = bill.extra && bill.extra->curr;
            in = converted ? bill.extra->curr->targetValue : Decimal::add(moved, it.coupon);
            received = true;
        }
        if (received) {
            if (transfer)
                s.addTransferIn(in);
            else
                s.addCreditHuanKuanIn(in);
        }
        break;
    }
    case Bill::DebtReceive:
        s.addZhaiwuShouKuanIn(baseAmount());
        break;
    case Bill::Baoxiao:
        s.addTotalBaoXiao(it.totalBaoXiao);
        if (bill.assetid == accountId)
            s.addBaoxiaoOut(it.baoxiaoWithRefund);
        addIfPositive(&StatSet::addBaoxiaoSpend, it.baoxiaoSpend);
        addIfPositive(&StatSet::addBaoxiaoIncome, it.baoxiaoIncome);
        addIfPositive(&StatSet::addRefundIncome, it.refundIncome);
        addIfPositive(&StatSet::addNotBaoXiao, it.notBaoXiao);
        addIfPositive(&StatSet::addHasBaoXiao, it.hasBaoXiao);
        addIfPositive(&StatSet::addBaoxiaoWithRefund, it.baoxiaoWithRefund);
        if (bill.hasBaoxiaoedOld() && bill.targetid == accountId)
            s.addBaoxiaoIn(bill.extra->baoxiaov < 0 ? bill.money : bill.extra->baoxiaov);
        break;
    case Bill::DebtBorrow:
        s.addZhaiwuDebtIn(baseAmount());
        break;
    case Bill::DebtLend:
        s.addZhaiwuLoanOut(baseAmount());
        break;
    case Bill::DebtRepay:
        s.addZhaiwuHuanKuanOut(baseAmount());
        break;
    case Bill::InterestExpense: {
        const double v = baseAmount();
        addIfPositive(&StatSet::addZhaiwuLixiSpend, v);
        if (bill.getDebtAboutAssetId() == accountId)
            s.addZhaiwuLixiOutflow(v);
        break;
    }
    case Bill::InterestIncome: {
        const double v = baseAmount();
        addIfPositive(&StatSet::addZhaiwuLixiIncome, v);
        if (bill.getDebtAboutAssetId() == accountId)
            s.addZhaiwuLixiInflow(v);
        break;
    }
    case Bill::Refund:
        s.addRefund(it.refund);
        if (bill.assetid == accountId)
            s.addRefundIn(it.refund);
        break;
    case Bill::BaoxiaoRecord:
        s.addEDBaoxiao(it.edBaoxiao);
        if (bill.assetid == accountId)
            s.addBaoxiaoIn(it.edBaoxiao);
        break;
    default:
        break;
    }

    if (it.coupon > 0)
        s.addCoupon(it.coupon);
    s.setFlag(it.totalFlagBoth, it.totalFlagNotBudget, it.totalFlagNotCount);
    s.addImageCount(it.imageCount);
}

void BillListCore::onAddCategoryStat(const Bill &bill, double amount)
{
    if (!bill.category || !(amount > 0))
        return;
    auto &inner
        = _categoryStats.getOrInsert(bill.category->type, [] { return OrderedMap<qint64, CategoryStat>(); });
    CategoryStat &stat
        = inner.getOrInsert(bill.cateid.value_or(-1), [&] { return CategoryStat(bill.category); });
    if (bill.isAllSpend() || bill.type == Bill::Baoxiao || bill.hasBaoxiaoedCompat())
        stat.statSet.addPureSpend(amount);
    else if (bill.isAllIncome())
        stat.statSet.addPureIncome(amount);
}

void BillListCore::onAddTagStat(const Bill &bill, const StatSet &item)
{
    if (!bill.tagList || bill.tagList->isEmpty() || bill.isNotCount())
        return;
    auto &inner = _tagStats.getOrInsert(bill.type, [] { return OrderedMap<QString, TagStat>(); });
    for (const Tag &tag : *bill.tagList)
        inner.getOrInsert(tag.id, [&] { return TagStat(tag); }).statSet.copy(item);
}
