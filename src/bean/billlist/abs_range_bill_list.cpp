#include "bean/billlist/abs_range_bill_list.h"

#include "bean/billlist/bill_groups.h"
#include "bean/billlist/bill_stat_item.h"
#include "bean/record_services.h"
#include "utils/decimal.h"

#include <algorithm>
#include <tuple>

namespace {

// The order of Bill::sortByTime (time, then pack id, then id), reached by
// sorting indexes and moving each bill once instead of copying bills
// through every merge pass.
void sortBills(QList<Bill> &bills, bool desc)
{
    std::vector<qsizetype> order(bills.size());
    for (qsizetype i = 0; i < bills.size(); ++i)
        order[i] = i;
    const Bill *data = bills.constData();
    std::stable_sort(order.begin(), order.end(), [data, desc](qsizetype a, qsizetype b) {
        const Bill &x = data[a], &y = data[b];
        const auto kx = std::make_tuple(x.time, x.packId, x.id), ky = std::make_tuple(y.time, y.packId, y.id);
        return desc ? ky < kx : kx < ky;
    });
    QList<Bill> sorted;
    sorted.reserve(bills.size());
    for (qsizetype i : order)
        sorted.append(std::move(bills[i]));
    bills = std::move(sorted);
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
    _bills = bills ? *bills : QList<Bill>();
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

void BillListCore::setup()
{
    reset();
    if (_bills.isEmpty())
        return;
    const qint64 accountId = asset ? asset->assetId : -1;
    sortBills(_bills, _sortByTimeDesc);
    const std::optional<QString> statCurrency = currency ? *currency : recordBaseCurrency();

    const Bill *previous = nullptr;
    Bill *lastBill = nullptr;
    AbsBillGroup *group = nullptr;
    Bill *pack = nullptr;
    bool lastFolded = false;
    bool metNewKey = false;
    const auto markLastRow = [&] {
        if (lastFolded && pack)
            pack->isLastInGroup = true;
        else if (lastBill)
            lastBill->isLastInGroup = true;
    };

    for (Bill &bill : _bills) {
        bill.isLastInGroup = false;
        if (!isSameGroup(bill, previous)) {
            if (group)
                markLastRow();
            _groups.push_back(buildGroup(bill));
            group = _groups.back().get();
            // A pack never reaches into the next group: its row would sit
            // under a day or month its records do not belong to.
            pack = nullptr;
            lastFolded = false;
            if (collapsible && !_collapseStates.contains(group->getCollapseKey())) {
                _collapseStates.insert(group->getCollapseKey(), metNewKey ? defaultCollapsed : false);
                metNewKey = true;
            }
            _dayPositions.insert(billDayKey(bill.time), int(_items.size()));
            _items.push_back({ group, nullptr });
        }

        const bool open = !collapsible || !_collapseStates.value(group->getCollapseKey(), false);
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
                pack->addPackBill(bill);
                lastFolded = true;
            } else {
                _items.push_back({ nullptr, &bill });
                lastFolded = false;
            }
        } else {
            lastFolded = false;
        }

        const BillStatItem item = BillStatItem::fromBill2(bill, false, statCurrency);
        addBillStats(group->statSet, bill, item, accountId, statCurrency);
        addBillStats(_statSet, bill, item, accountId, statCurrency);
        switch (bill.type) {
        case Bill::Spend:
            onAddCategoryStat(bill, item.statSet.pureSpend);
            break;
        case Bill::Income:
            onAddCategoryStat(bill, item.statSet.pureIncome);
            break;
        case Bill::Baoxiao:
            onAddCategoryStat(bill, item.statSet.baoxiaoSpend);
            break;
        case Bill::InterestExpense:
        case Bill::InterestIncome:
            onAddCategoryStat(bill, bill.getMoneyInBase());
            break;
        default:
            break;
        }
        ++_typeCounts[bill.type];
        if (_loadTagStat)
            onAddTagStat(bill, item);

        previous = &bill;
        lastBill = &bill;
    }
    if (group)
        markLastRow();
}

// Adds one bill to a set of the list or of a group. Debt, loan and interest
// parts take the bill's own amount in the base currency, so they count even
// for flagged bills; everything else comes from the bill's statistics item.
void BillListCore::addBillStats(StatSet &s, const Bill &bill, const BillStatItem &item, qint64 accountId,
    const std::optional<QString> &statCurrency) const
{
    const StatSet &it = item.statSet;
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
            const auto c = bill.getCurrencyExtra();
            in = c ? c->targetValue : Decimal::add(moved, it.coupon);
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
    auto &inner = _categoryStats.getOrInsert(bill.category->type, [] { return OrderedMap<qint64, CategoryStat>(); });
    CategoryStat &stat = inner.getOrInsert(bill.cateid.value_or(-1), [&] { return CategoryStat(bill.category); });
    if (bill.isAllSpend() || bill.type == Bill::Baoxiao || bill.hasBaoxiaoedCompat())
        stat.statSet.addPureSpend(amount);
    else if (bill.isAllIncome())
        stat.statSet.addPureIncome(amount);
}

void BillListCore::onAddTagStat(const Bill &bill, const BillStatItem &item)
{
    if (!bill.tagList || bill.tagList->isEmpty() || bill.isNotCount())
        return;
    auto &inner = _tagStats.getOrInsert(bill.type, [] { return OrderedMap<QString, TagStat>(); });
    for (const Tag &tag : *bill.tagList)
        inner.getOrInsert(tag.id, [&] { return TagStat(tag); }).statSet.copy(item.statSet);
}
