#include "core/asset/asset_data_helper.h"

#include "common/money/decimal.h"
#include "core/database/sql_connection.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "utils/logger/logger.h"

#include <cmath>

namespace {
const QString kBillTable = QStringLiteral("user_bill");

std::optional<Bill> readBill(SqlConnection &c, qint64 id)
{
    if (id < 1)
        return std::nullopt;
    const auto rows = c.query(kBillTable, QStringLiteral("id = ?"), { id }, QString(), 1);
    if (rows.empty())
        return std::nullopt;
    return BillDao().parseFromDB(rows.front());
}

double feeOf(const Bill &bill)
{
    return bill.extra ? bill.extra->transfee : 0;
}
} // namespace

// ---- working set -----------------------------------------------------------

AccountWorkingSet::AccountWorkingSet(SqlConnection &c, QString baseCurrency)
    : _c(c)
    , _base(std::move(baseCurrency))
{
}

Asset *AccountWorkingSet::get(qint64 id)
{
    if (id < 1)
        return nullptr;
    auto it = _read.find(id);
    if (it == _read.end()) {
        const auto rows = _c.query(AssetDao::kTable, QStringLiteral("id = ?"), { id }, QString(), 1);
        it = _read.insert(id, rows.empty() ? std::nullopt : AssetDao::read(rows.front()));
    }
    return it->has_value() ? &**it : nullptr;
}

bool AccountWorkingSet::add(qint64 id, double amount)
{
    Asset *a = get(id);
    if (!a)
        return false;
    a->addMoney(amount);
    touch(id);
    return true;
}

void AccountWorkingSet::touch(qint64 id)
{
    if (get(id) && !_order.contains(id))
        _order << id;
}

std::vector<Asset> AccountWorkingSet::save()
{
    std::vector<Asset> out;
    out.reserve(size_t(_order.size()));
    for (qint64 id : _order) {
        const Asset &a = **_read.find(id);
        _c.update(AssetDao::kTable, a.toDbJson(), QStringLiteral("id = ?"), { id });
        out.push_back(a);
    }
    _order.clear();
    return out;
}

QString AccountWorkingSet::currencyOf(const Asset &asset) const
{
    return asset.currency && !asset.currency->isEmpty() ? *asset.currency : _base;
}

// ---- amount operations -----------------------------------------------------

double AssetDataHelper::getTransferFromAssetMoney(double amount, double fee)
{
    return fee > 0 ? Decimal::add(amount, fee) : amount;
}

double AssetDataHelper::get_transfer_target_asset_money(
    const std::optional<CurrencyExtra> &curr, double amount, double fee)
{
    if (curr)
        return curr->targetValue;
    return fee < 0 ? Decimal::add(amount, std::fabs(fee)) : amount;
}

double AssetDataHelper::getAssetMoneyFromSubBill(
    const QString &currency, const std::optional<CurrencyExtra> &curr, double amount)
{
    if (!curr)
        return amount;
    if (curr->srcSymbol != currency && curr->targetSymbol && curr->targetValue > 0)
        return curr->targetValue;
    return amount;
}

qint64 AssetDataHelper::getSourceBillIdFromSubBill(const Bill &bill)
{
    if (!bill.extra)
        return -1;
    if (bill.type == Bill::BaoxiaoRecord)
        return bill.extra->bxsid;
    if (bill.type == Bill::Refund)
        return bill.extra->refundsid;
    return -1;
}

std::vector<AccountAmount> AssetDataHelper::entryEffect(const Bill &bill)
{
    switch (bill.type) {
    case Bill::Spend:
    case Bill::Baoxiao:
        return { { bill.assetid, Decimal::sub(0, bill.money) } };
    case Bill::Income:
        return { { bill.assetid, bill.money } };
    case Bill::Transfer:
    case Bill::CreditRepay: {
        const double fee = feeOf(bill);
        return { { bill.fromid, Decimal::sub(0, getTransferFromAssetMoney(bill.money, fee)) },
            { bill.targetid, get_transfer_target_asset_money(bill.getCurrencyExtra(), bill.money, fee) } };
    }
    default:
        return {};
    }
}

// ---- deletion --------------------------------------------------------------

void AssetDataHelper::deleteSingleBillOn(AccountWorkingSet &set, const Bill &bill)
{
    revertSingleBillOn(set, bill, true);
}

void AssetDataHelper::revertSingleBillOn(AccountWorkingSet &set, const Bill &bill, bool withLinked)
{
    logd(QStringLiteral("deleting bill ") + QString::number(bill.id) + QStringLiteral(" of type ")
        + QString::number(bill.type));
    const int t = bill.type;
    if (bill.isAllSpend() || bill.isAllIncome() || t == Bill::Baoxiao || t == Bill::Refund
        || t == Bill::BaoxiaoRecord) {
        deleteBillAsset(set, bill);
        if (!withLinked)
            return;
        if (t == Bill::Refund || t == Bill::BaoxiaoRecord)
            deleteSourceBySubBill(set.connection(), bill);
        else if (bill.canRefund())
            deleteSubBillsBySource(set, bill);
    } else if (t == Bill::Transfer || t == Bill::CreditRepay) {
        deleteBillTransfer(set, bill);
    } else if (t == Bill::DebtReceive || t == Bill::DebtRepay) {
        deleteDebtPayment(set, bill);
    } else if (t == Bill::DebtBorrow || t == Bill::DebtLend) {
        deleteDebtLoan(set, bill);
    }
}

void AssetDataHelper::deleteBillAsset(AccountWorkingSet &set, const Bill &bill)
{
    Asset *a = set.get(bill.assetid);
    if (!a)
        return;
    if (bill.isAllSpend()) {
        set.add(bill.assetid, bill.money);
    } else if (bill.isAllIncome()) {
        set.add(bill.assetid, Decimal::sub(0, bill.money));
    } else if (bill.hasBaoxiaoedOld()) {
        const qint64 r = bill.getBaoxiaoAssetIdOld();
        if (r == bill.assetid)
            return;
        // The receiving account first, as the announcements go.
        set.add(r, Decimal::sub(0, bill.money));
        set.add(bill.assetid, bill.money);
    } else if (bill.type == Bill::Baoxiao) {
        set.add(bill.assetid, bill.money);
    } else {
        const double m = getAssetMoneyFromSubBill(set.currencyOf(*a), bill.getCurrencyExtra(), bill.money);
        set.add(bill.assetid, Decimal::sub(0, m));
    }
}

void AssetDataHelper::deleteBillTransfer(AccountWorkingSet &set, const Bill &bill)
{
    const double fee = feeOf(bill);
    if (bill.fromid > 0) {
        if (!set.add(bill.fromid, getTransferFromAssetMoney(bill.money, fee)))
            return;
    }
    // The amount the save gave the target, so a save and its deletion cancel.
    const double in = get_transfer_target_asset_money(bill.getCurrencyExtra(), bill.money, fee);
    set.add(bill.targetid, Decimal::sub(0, in));
}

void AssetDataHelper::deleteDebtPayment(AccountWorkingSet &set, const Bill &bill)
{
    if (Asset *cur = set.get(bill.getDebtCurrentAssetId())) {
        if (cur->stype == Asset::stypeDebt)
            cur->money = Decimal::sub(cur->money, bill.money);
        else if (cur->stype == Asset::stypeLoan)
            cur->money = Decimal::add(cur->money, bill.money);
        if (cur->loanInfo && cur->loanInfo->totalpay.value_or(0) > 0)
            cur->loanInfo->totalpay = Decimal::sub(*cur->loanInfo->totalpay, bill.money);
        set.touch(cur->assetId);
    }
    const qint64 about = bill.getDebtAboutAssetId();
    set.add(about, bill.type == Bill::DebtRepay ? bill.money : Decimal::sub(0, bill.money));
}

void AssetDataHelper::deleteDebtLoan(AccountWorkingSet &set, const Bill &bill)
{
    const double d = bill.type == Bill::DebtBorrow ? bill.money : Decimal::sub(0, bill.money);
    if (Asset *cur = set.get(bill.assetid)) {
        cur->addMoney(d);
        if (cur->loanInfo)
            cur->loanInfo->money = Decimal::add(cur->loanInfo->money.value_or(0), d);
        set.touch(cur->assetId);
    }
    set.add(bill.getDebtAboutAssetId(), Decimal::sub(0, d));
}

void AssetDataHelper::deleteSubBillsBySource(AccountWorkingSet &set, const Bill &bill)
{
    if (!bill.extra)
        return;
    const BillExtra &x = *bill.extra;
    if (!x.rfds || x.rfds->isEmpty()) {
        if (x.refundid > 0 && x.refundv.value_or(0) > 0)
            handleDeleteSingleSubBillByDeleteSource(set, x.refundid);
    } else {
        for (qint64 id : x.rfds->keys())
            handleDeleteSingleSubBillByDeleteSource(set, id);
    }
    if (x.bxs && !x.bxs->isEmpty())
        for (qint64 id : x.bxs->keys())
            handleDeleteSingleSubBillByDeleteSource(set, id);
}

bool AssetDataHelper::handleDeleteSingleSubBillByDeleteSource(AccountWorkingSet &set, qint64 subBillId)
{
    const auto sub = readBill(set.connection(), subBillId);
    if (!sub)
        return false;
    if (Asset *a = set.get(sub->assetid)) {
        const double m = getAssetMoneyFromSubBill(set.currencyOf(*a), sub->getCurrencyExtra(), sub->money);
        set.add(sub->assetid, Decimal::sub(0, m));
    }
    set.connection().remove(kBillTable, QStringLiteral("id = ?"), { subBillId });
    return true;
}

void AssetDataHelper::deleteSourceBySubBill(SqlConnection &c, const Bill &bill)
{
    auto source = readBill(c, getSourceBillIdFromSubBill(bill));
    if (!source || !source->extra)
        return;
    BillExtra &x = *source->extra;
    if (x.rfds && !x.rfds->isEmpty()) {
        x.rfds->remove(bill.id);
        if (x.rfds->isEmpty())
            x.rfds.reset();
    } else if (x.refundid > 0 && x.refundv.value_or(0) > 0 && x.refundid == bill.id) {
        x.refundid = -1;
        x.refundv = 0;
    }
    if (x.bxs && !x.bxs->isEmpty()) {
        x.bxs->remove(bill.id);
        if (x.bxs->isEmpty())
            x.bxs.reset();
    }
    c.insert(kBillTable, source->toDbJson(), true);
}

// ---- debt acts -------------------------------------------------------------

void AssetDataHelper::handleDebtCurrentAssetData(int type, Asset *asset, double newAmount, double oldAmount)
{
    if (!asset
        || (type != Bill::DebtRepay && type != Bill::DebtReceive && type != Bill::DebtBorrow
            && type != Bill::DebtLend))
        return;
    LoanInfo &loan = asset->loanInfo ? *asset->loanInfo : asset->loanInfo.emplace();
    const double totalpay = loan.totalpay.value_or(0);
    const double principal = loan.money.value_or(0);
    switch (type) {
    case Bill::DebtRepay:
        asset->addMoney(newAmount);
        loan.totalpay = Decimal::add(totalpay, newAmount);
        break;
    case Bill::DebtReceive:
        asset->money = Decimal::sub(asset->money, newAmount);
        loan.totalpay = Decimal::add(totalpay, std::fabs(newAmount));
        break;
    case Bill::DebtBorrow: {
        const double m = Decimal::sub(principal, Decimal::sub(newAmount, oldAmount));
        asset->money = Decimal::add(m, totalpay);
        loan.money = m;
        break;
    }
    case Bill::DebtLend: {
        const double m = Decimal::add(principal, Decimal::sub(newAmount, oldAmount));
        asset->money = Decimal::sub(m, totalpay);
        loan.money = m;
        break;
    }
    default:
        break;
    }
}

void AssetDataHelper::handleDebtBillDesc(Bill &bill, const Asset *current, const Asset *about)
{
    if (!current)
        return;
    if (!about) {
        bill.fromact = current->name;
        bill.targetact.reset();
        return;
    }
    switch (bill.type) {
    case Bill::DebtReceive:
    case Bill::DebtBorrow:
        bill.fromact = current->name;
        bill.targetact = about->name;
        break;
    case Bill::DebtLend:
    case Bill::DebtRepay:
        bill.fromact = about->name;
        bill.targetact = current->name;
        break;
    case Bill::InterestExpense:
    case Bill::InterestIncome:
        bill.fromact = about->name;
        bill.targetact.reset();
        break;
    default:
        break;
    }
}
