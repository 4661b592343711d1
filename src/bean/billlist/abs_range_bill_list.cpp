#include "bean/billlist/abs_range_bill_list.h"

#include "bean/billlist/bill_groups.h"
#include "bean/billlist/bill_stat_item.h"
#include "common/money/decimal.h"
#include "common/records/record_services.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace {

using SortKey = BillListCore::SortKey;
using BillView = BillListCore::BillView;
using SumPart = BillListCore::SumPart;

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

SortKey keyOf(const BillView &v)
{
    return { v.time, v.packId, v.id, qsizetype(v.index) };
}

// Moves every bill to its sorted place, one cycle of the permutation at a
// time, so no second array of bills is needed.
template<typename T> void permute(T *items, std::vector<SortKey> &keys)
{
    const qsizetype n = qsizetype(keys.size());
    for (qsizetype start = 0; start < n; ++start) {
        if (keys[size_t(start)].index == start)
            continue;
        T held = std::move(items[start]);
        qsizetype j = start;
        for (;;) {
            const qsizetype from = keys[size_t(j)].index;
            keys[size_t(j)].index = j;
            if (from == start) {
                items[j] = std::move(held);
                break;
            }
            items[j] = std::move(items[from]);
            j = from;
        }
    }
}

// The adders a bill's share of a list or group goes through, in the order
// of kAdders.
enum Adder : std::uint8_t {
    PureSpend,
    PureIncome,
    RefundIncome,
    RefundSpend,
    SpendOut,
    IncomeIn,
    TransferFee,
    TransferFeeOut,
    Transfer,
    CreditHuanKuan,
    TransferOut,
    CreditHuanKuanOut,
    TransferIn,
    CreditHuanKuanIn,
    ZhaiwuShouKuanIn,
    TotalBaoXiao,
    BaoxiaoOut,
    BaoxiaoSpend,
    BaoxiaoIncome,
    NotBaoXiao,
    HasBaoXiao,
    BaoxiaoWithRefund,
    BaoxiaoIn,
    ZhaiwuDebtIn,
    ZhaiwuLoanOut,
    ZhaiwuHuanKuanOut,
    ZhaiwuLixiSpend,
    ZhaiwuLixiOutflow,
    ZhaiwuLixiIncome,
    ZhaiwuLixiInflow,
    Refund,
    RefundIn,
    EDBaoxiao,
    Coupon,
    TotalFlagBoth,
    TotalFlagNotBudget,
    TotalFlagNotCount,
};

using AdderFn = void (StatSet::*)(double);
constexpr AdderFn kAdders[] = { &StatSet::addPureSpend, &StatSet::addPureIncome, &StatSet::addRefundIncome,
    &StatSet::addRefundSpend, &StatSet::addSpendOut, &StatSet::addIncomeIn, &StatSet::addTransferFee,
    &StatSet::addTransferFeeOut, &StatSet::addTransfer, &StatSet::addCreditHuanKuan, &StatSet::addTransferOut,
    &StatSet::addCreditHuanKuanOut, &StatSet::addTransferIn, &StatSet::addCreditHuanKuanIn,
    &StatSet::addZhaiwuShouKuanIn, &StatSet::addTotalBaoXiao, &StatSet::addBaoxiaoOut,
    &StatSet::addBaoxiaoSpend, &StatSet::addBaoxiaoIncome, &StatSet::addNotBaoXiao, &StatSet::addHasBaoXiao,
    &StatSet::addBaoxiaoWithRefund, &StatSet::addBaoxiaoIn, &StatSet::addZhaiwuDebtIn,
    &StatSet::addZhaiwuLoanOut, &StatSet::addZhaiwuHuanKuanOut, &StatSet::addZhaiwuLixiSpend,
    &StatSet::addZhaiwuLixiOutflow, &StatSet::addZhaiwuLixiIncome, &StatSet::addZhaiwuLixiInflow,
    &StatSet::addRefund, &StatSet::addRefundIn, &StatSet::addEDBaoxiao, &StatSet::addCoupon,
    &StatSet::addTotalFlagBoth, &StatSet::addTotalFlagNotBudget, &StatSet::addTotalFlagNotCount };
static_assert(std::size(kAdders) == TotalFlagNotCount + 1);

// Writes down a bill's additions to be made to the list's and its group's
// sets. An addition of 0 changes neither a sum (which starts at +0 and so
// never becomes -0) nor a count, and is left out, except where 0 is counted.
class PartRecorder {
public:
    explicit PartRecorder(std::vector<SumPart> &parts)
        : _parts(parts)
    {
    }
    void add(Adder adder, double v)
    {
        if (v != 0 || adder == TotalBaoXiao || adder == NotBaoXiao)
            _parts.push_back({ adder, v });
    }
    void addIfPositive(Adder adder, double v)
    {
        if (v > 0)
            _parts.push_back({ adder, v });
    }

private:
    std::vector<SumPart> &_parts;
};

// A bill's additions to a set of the list or of a group. Debt, loan and
// interest parts take the bill's own amount in the base currency, so they
// count even for flagged bills; everything else comes from the bill's
// statistics item.
void recordBillStats(PartRecorder &s, const Bill &bill, const BillFigures &it, qint64 accountId,
    const std::optional<QString> &statCurrency)
{
    const auto listAmount = [&] { return bill.getMoneyInBase(statCurrency); };
    const auto baseAmount = [&] { return bill.getMoneyInBase(); };

    switch (bill.type) {
    case Bill::Spend:
    case Bill::Income:
        s.addIfPositive(PureSpend, it.pureSpend);
        s.addIfPositive(PureIncome, it.pureIncome);
        s.addIfPositive(RefundIncome, it.refundIncome);
        s.addIfPositive(RefundSpend, it.refundSpend);
        if (bill.assetid == accountId) {
            if (bill.type == Bill::Spend)
                s.add(SpendOut, listAmount());
            else
                s.add(IncomeIn, listAmount());
        }
        break;
    case Bill::Transfer:
    case Bill::CreditRepay: {
        if (it.transferFee > 0) {
            s.add(TransferFee, it.transferFee);
            if (bill.fromid == accountId)
                s.add(TransferFeeOut, it.transferFee);
        }
        const bool transfer = bill.type == Bill::Transfer;
        const double moved = transfer ? it.transfer : it.creditHuanKuan;
        s.add(transfer ? Transfer : CreditHuanKuan, moved);
        if (bill.fromid == accountId) {
            s.add(transfer ? TransferOut : CreditHuanKuanOut, moved);
        } else if (bill.targetid == accountId) {
            const bool converted = bill.extra && bill.extra->curr;
            const double in = converted ? bill.extra->curr->targetValue : Decimal::add(moved, it.coupon);
            s.add(transfer ? TransferIn : CreditHuanKuanIn, in);
        }
        break;
    }
    case Bill::DebtReceive:
        s.add(ZhaiwuShouKuanIn, baseAmount());
        break;
    case Bill::Baoxiao:
        s.add(TotalBaoXiao, it.totalBaoXiao);
        if (bill.assetid == accountId)
            s.add(BaoxiaoOut, it.baoxiaoWithRefund);
        s.addIfPositive(BaoxiaoSpend, it.baoxiaoSpend);
        s.addIfPositive(BaoxiaoIncome, it.baoxiaoIncome);
        s.addIfPositive(RefundIncome, it.refundIncome);
        s.addIfPositive(NotBaoXiao, it.notBaoXiao);
        s.addIfPositive(HasBaoXiao, it.hasBaoXiao);
        s.addIfPositive(BaoxiaoWithRefund, it.baoxiaoWithRefund);
        if (bill.hasBaoxiaoedOld() && bill.targetid == accountId)
            s.add(BaoxiaoIn, bill.extra->baoxiaov < 0 ? bill.money : bill.extra->baoxiaov);
        break;
    case Bill::DebtBorrow:
        s.add(ZhaiwuDebtIn, baseAmount());
        break;
    case Bill::DebtLend:
        s.add(ZhaiwuLoanOut, baseAmount());
        break;
    case Bill::DebtRepay:
        s.add(ZhaiwuHuanKuanOut, baseAmount());
        break;
    case Bill::InterestExpense: {
        const double v = baseAmount();
        s.addIfPositive(ZhaiwuLixiSpend, v);
        if (bill.getDebtAboutAssetId() == accountId)
            s.add(ZhaiwuLixiOutflow, v);
        break;
    }
    case Bill::InterestIncome: {
        const double v = baseAmount();
        s.addIfPositive(ZhaiwuLixiIncome, v);
        if (bill.getDebtAboutAssetId() == accountId)
            s.add(ZhaiwuLixiInflow, v);
        break;
    }
    case Bill::Refund:
        s.add(Refund, it.refund);
        if (bill.assetid == accountId)
            s.add(RefundIn, it.refund);
        break;
    case Bill::BaoxiaoRecord:
        s.add(EDBaoxiao, it.edBaoxiao);
        if (bill.assetid == accountId)
            s.add(BaoxiaoIn, it.edBaoxiao);
        break;
    default:
        break;
    }

    s.addIfPositive(Coupon, it.coupon);
    s.add(TotalFlagBoth, it.totalFlagBoth);
    s.add(TotalFlagNotBudget, it.totalFlagNotBudget);
    s.add(TotalFlagNotCount, it.totalFlagNotCount);
}

// A bill's parts go to its group's set and to the list's in one pass.
void applyParts(StatSet &group, StatSet &list, const SumPart *parts, size_t count, qint64 imageCount)
{
    for (size_t i = 0; i < count; ++i) {
        const AdderFn add = kAdders[parts[i].adder];
        (group.*add)(parts[i].value);
        (list.*add)(parts[i].value);
    }
    group.addImageCount(imageCount);
    list.addImageCount(imageCount);
}

} // namespace

BillListCore::BillListCore(std::optional<Asset> asset, std::optional<QString> currency, bool loadTagStat)
    : asset(std::move(asset))
    , currency(std::move(currency))
    , _loadTagStat(loadTagStat)
{
}

BillListCore::~BillListCore() = default;

std::vector<Bill> &BillListCore::OwnedBills::room()
{
    if (_used == 0 || _chunks[_used - 1].size() == kChunk) {
        if (_used == _chunks.size()) {
            _chunks.emplace_back();
            _chunks.back().reserve(kChunk);
        }
        ++_used;
    }
    return _chunks[_used - 1];
}

Bill *BillListCore::OwnedBills::add()
{
    return &room().emplace_back();
}

Bill *BillListCore::OwnedBills::add(const Bill &bill)
{
    return &room().emplace_back(bill);
}

void BillListCore::OwnedBills::clear()
{
    for (size_t i = 0; i < _used; ++i)
        _chunks[i].clear();
    _used = 0;
}

void BillListCore::refresh(const std::optional<QList<Bill>> &bills, bool sortByTimeDesc)
{
    _sortByTimeDesc = sortByTimeDesc;
    // Loads come in order: the rows then refer to the caller's bills. The
    // storage of the last load is kept for a load that has to be sorted.
    if (_bills.isDetached() && (!bills || !_bills.isSharedWith(*bills))) {
        _spare = std::move(_bills);
        _spare.clear(); // the bills go, their storage stays
    }
    _bills = bills ? *bills : QList<Bill>();
    setup();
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
    _lastCategory = nullptr;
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

namespace {

// Bills sit hundreds of bytes apart and the walk does much per bill, so the
// hardware does not fetch ahead far enough: the lines of the fields read
// are asked for a few bills early.
constexpr qsizetype kAhead = 6;

void prefetchBill(const Bill &bill)
{
    const char *from = reinterpret_cast<const char *>(&bill.images);
    const char *to = reinterpret_cast<const char *>(&bill.isLastInGroup);
#if defined(__GNUC__) || defined(__clang__)
    for (const char *p = from; p <= to; p += 64)
        __builtin_prefetch(p);
    __builtin_prefetch(to);
#else
    Q_UNUSED(from);
    Q_UNUSED(to);
#endif
}

} // namespace

bool BillListCore::collect(const std::optional<QString> &statCurrency, qint64 accountId)
{
    const qsizetype n = _bills.size();
    const Bill *bills = _bills.constData();
    _views.resize(size_t(n));
    _parts.clear();
    _parts.reserve(size_t(n) * 2);
    if (_loadTagStat)
        _tagItems.resize(size_t(n));
    bool sorted = true;
    PartRecorder recorder(_parts);
    const auto share = [&](BillView &v, const Bill &bill, const BillFigures &it) {
        v.firstPart = std::uint32_t(_parts.size());
        recordBillStats(recorder, bill, it, accountId, statCurrency);
        v.partCount = std::uint8_t(_parts.size() - v.firstPart);
        v.imageCount = it.imageCount;
        double amount = 0;
        switch (bill.type) {
        case Bill::Spend:
            amount = it.pureSpend;
            break;
        case Bill::Income:
            amount = it.pureIncome;
            break;
        case Bill::Baoxiao:
            amount = it.baoxiaoSpend;
            break;
        case Bill::InterestExpense:
        case Bill::InterestIncome:
            amount = bill.getMoneyInBase();
            break;
        default:
            break;
        }
        v.categoryAmount = amount;
        v.categoryKind = 0;
        if (bill.category && amount > 0) {
            if (bill.isAllSpend() || bill.type == Bill::Baoxiao || bill.hasBaoxiaoedCompat())
                v.categoryKind = 1;
            else if (bill.isAllIncome())
                v.categoryKind = 2;
            else
                v.categoryKind = 3;
        }
        if (_loadTagStat)
            _tagItems[v.index] = it;
    };
    // Spending, income, reimbursement records and transfers without another
    // currency or refunds (and but for transfers without a fee) are most
    // bills: their few parts are written down without the split.
    const auto plain = [](const Bill &bill) {
        const bool transfer = bill.type == Bill::Transfer;
        if (!transfer && bill.type != Bill::Spend && bill.type != Bill::Income
            && bill.type != Bill::BaoxiaoRecord)
            return false;
        const BillExtra *e = bill.extra ? &*bill.extra : nullptr;
        return !e || (!e->curr && (!e->rfds || e->rfds->isEmpty()) && (transfer || e->transfee == 0));
    };
    BillFigures item;
    for (qsizetype i = 0; i < n; ++i) {
        const Bill &bill = bills[i];
        if (i + kAhead < n)
            prefetchBill(bills[i + kAhead]);
        BillView &v = _views[size_t(i)];
        v.time = bill.time;
        v.packId = bill.packId;
        v.id = bill.id;
        v.assetid = bill.assetid;
        v.cateid = bill.cateid.value_or(-1);
        v.index = std::uint32_t(i);
        v.type = bill.type;
        v.categoryType = bill.category ? bill.category->type : -1;
        v.marked = bill.isLastInGroup;
        v.packAmount = bill.type == Bill::BaoxiaoRecord ? bill.getMoneyInBase() : 0;
        if (i > 0 && sorted && before(keyOf(v), keyOf(_views[size_t(i - 1)]), _sortByTimeDesc))
            sorted = false;
        if (!_loadTagStat && plain(bill)) {
            // What the split and recordBillStats give such a bill.
            const double a = bill.money;
            const qint64 flag = bill.extra ? bill.extra->flag : 0;
            const bool notCount = (flag & BillExtra::FlagNotCount) != 0;
            const bool notBudget = (flag & BillExtra::FlagNotBudget) != 0;
            v.firstPart = std::uint32_t(_parts.size());
            if (bill.type == Bill::BaoxiaoRecord) {
                v.categoryAmount = 0;
                recorder.add(EDBaoxiao, 0 + a);
                if (bill.assetid == accountId)
                    recorder.add(BaoxiaoIn, 0 + a);
                v.categoryKind = 0;
            } else if (bill.type == Bill::Transfer) {
                // A bill left out of the totals keeps its fee or coupon out too.
                const double fee = bill.extra && !notCount ? bill.extra->transfee : 0;
                const double spentFee = fee > 0 ? 0 + fee : 0;
                const double coupon = fee < 0 ? 0 + std::fabs(fee) : 0;
                const double moved = 0 + a;
                if (spentFee > 0) {
                    recorder.add(TransferFee, spentFee);
                    if (bill.fromid == accountId)
                        recorder.add(TransferFeeOut, spentFee);
                }
                recorder.add(Transfer, moved);
                if (bill.fromid == accountId)
                    recorder.add(TransferOut, moved);
                else if (bill.targetid == accountId)
                    recorder.add(TransferIn, Decimal::add(moved, coupon));
                recorder.addIfPositive(Coupon, coupon);
                v.categoryAmount = 0;
                v.categoryKind = 0;
            } else {
                const bool spend = bill.type == Bill::Spend;
                v.categoryAmount = notCount ? 0 : spend ? 0 + a : a > 0 ? a : 0;
                recorder.addIfPositive(spend ? PureSpend : PureIncome, v.categoryAmount);
                if (bill.assetid == accountId)
                    recorder.add(spend ? SpendOut : IncomeIn, a);
                v.categoryKind = bill.category && v.categoryAmount > 0 ? (spend ? 1 : 2) : 0;
                // The amount of a flagged bill goes to its flag's total instead.
                if (notCount && notBudget)
                    recorder.add(TotalFlagBoth, 0 + a);
                else if (notBudget)
                    recorder.add(TotalFlagNotBudget, 0 + a);
                else if (notCount)
                    recorder.add(TotalFlagNotCount, 0 + a);
            }
            v.partCount = std::uint8_t(_parts.size() - v.firstPart);
            v.imageCount = bill.images ? bill.images->size() : 0;
            continue;
        }
        item = BillFigures();
        BillStatItem::split(item, bill, false, statCurrency);
        share(v, bill, item);
    }
    return sorted;
}

void BillListCore::reorder()
{
    const bool desc = _sortByTimeDesc;
    std::sort(_views.begin(), _views.end(),
        [desc](const BillView &a, const BillView &b) { return before(keyOf(a), keyOf(b), desc); });
    const qsizetype n = qsizetype(_views.size());
    if (!_bills.isDetached()) {
        // Shared with the caller: copied straight into sorted order, into the
        // storage of the last load when it fits, since first writes to a
        // fresh buffer of this size cost more than the whole rebuild.
        if (_spare.capacity() > 2 * n + 64 || !_spare.isDetached())
            _spare = QList<Bill>();
        else
            _spare.clear();
        _spare.reserve(n);
        for (const BillView &v : _views)
            _spare.append(_bills.at(v.index));
        _bills.swap(_spare);
        _spare = QList<Bill>(); // the caller's, still shared
    } else {
        _sortKeys.resize(size_t(n));
        for (qsizetype i = 0; i < n; ++i)
            _sortKeys[size_t(i)] = keyOf(_views[size_t(i)]);
        permute(_bills.data(), _sortKeys);
    }
    if (_loadTagStat) {
        _sortKeys.resize(size_t(n));
        for (qsizetype i = 0; i < n; ++i)
            _sortKeys[size_t(i)] = keyOf(_views[size_t(i)]);
        permute(_tagItems.data(), _sortKeys);
    }
    for (qsizetype i = 0; i < n; ++i)
        _views[size_t(i)].index = std::uint32_t(i);
}

void BillListCore::setup()
{
    reset();
    if (_bills.isEmpty()) {
        _views.clear();
        _parts.clear();
        _tagItems.clear();
        return;
    }
    const qint64 accountId = asset ? asset->assetId : -1;
    const std::optional<QString> statCurrency = currency ? *currency : recordBaseCurrency();
    if (!collect(statCurrency, accountId))
        reorder();
    const Bill *bills = _bills.constData();

    std::optional<qint64> previous;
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
            lastOwned = _packs.add(*_items[*lastRow].bill);
            _items[*lastRow].bill = lastOwned;
        }
        lastOwned->isLastInGroup = true;
    };
    _items.reserve(_views.size() + 64);
    // Counted apart from the map, which would be searched for every bill.
    constexpr size_t kCountedTypes = 32;
    std::array<int, kCountedTypes> typeCounts {};

    for (const BillView &v : std::as_const(_views)) {
        const Bill &bill = bills[v.index];
        if (!isSameGroup(v.time, previous)) {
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
            _dayPositions.insert(groupPosKey(v.time), int(_items.size()));
            _items.push_back({ group, nullptr });
            open = !collapsible || !_collapseStates.value(group->getCollapseKey(), false);
        }

        if (open) {
            if (v.type == Bill::BaoxiaoRecord) {
                if (!pack || v.packId != pack->packId || v.assetid != pack->assetid) {
                    pack = _packs.add();
                    pack->type = Bill::BaoxiaoPack;
                    pack->packId = bill.packId;
                    pack->userid = bill.userid;
                    pack->time = bill.time;
                    pack->updatetime = bill.updatetime;
                    pack->assetid = bill.assetid;
                    pack->status = Bill::StatusSynced;
                    _items.push_back({ nullptr, pack });
                }
                pack->addPackBill(bill, Decimal::add(pack->money, v.packAmount));
                lastFolded = true;
            } else {
                lastRow = _items.size();
                lastOwned = nullptr;
                const Bill *shown = &bill;
                if (v.marked) {
                    // A mark the bill brought along from elsewhere.
                    lastOwned = _packs.add(bill);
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

        const SumPart *parts = _parts.data() + v.firstPart;
        applyParts(group->statSet, _statSet, parts, v.partCount, v.imageCount);
        if (v.categoryKind != 0)
            onAddCategoryStat(v, bill);
        if (v.type >= 0 && v.type < int(kCountedTypes))
            ++typeCounts[size_t(v.type)];
        else
            ++_typeCounts[v.type];
        if (_loadTagStat)
            onAddTagStat(bill, _tagItems[v.index].toStatSet());

        previous = v.time;
    }
    if (group)
        markLastRow();
    for (size_t type = 0; type < kCountedTypes; ++type)
        if (typeCounts[type] > 0)
            _typeCounts[int(type)] += typeCounts[type];
}

void BillListCore::onAddCategoryStat(const BillView &v, const Bill &bill)
{
    // Bills in a row mostly share a category. An entry stays where it is
    // until the next one is added, which only a miss here does.
    if (!_lastCategory || v.cateid != _lastCategoryId || v.categoryType != _lastCategoryType) {
        auto &inner
            = _categoryStats.getOrInsert(v.categoryType, [] { return OrderedMap<qint64, CategoryStat>(); });
        _lastCategory = &inner.getOrInsert(v.cateid, [&] { return CategoryStat(bill.category); });
        _lastCategoryId = v.cateid;
        _lastCategoryType = v.categoryType;
    }
    CategoryStat &stat = *_lastCategory;
    if (v.categoryKind == 1)
        stat.statSet.addPureSpend(v.categoryAmount);
    else if (v.categoryKind == 2)
        stat.statSet.addPureIncome(v.categoryAmount);
}

void BillListCore::onAddTagStat(const Bill &bill, const StatSet &item)
{
    if (!bill.tagList || bill.tagList->isEmpty() || bill.isNotCount())
        return;
    auto &inner = _tagStats.getOrInsert(bill.type, [] { return OrderedMap<QString, TagStat>(); });
    for (const Tag &tag : *bill.tagList)
        inner.getOrInsert(tag.id, [&] { return TagStat(tag); }).statSet.copy(item);
}
