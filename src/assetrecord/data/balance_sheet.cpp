/*
 * Builds one month's balance sheet from snapshots and works out its totals and ratios. Snapshots
 * go in through _addItem(), which files them in snapMap by sub-type; reGroup() then turns snapMap
 * into the flat list items, with headers before their rows, and sums both sides. The balance,
 * ratio and change methods read those sums, so they mean nothing until reGroup() has run.
 * newSheetFromAssetStat() does both steps itself, from live balances instead of stored month
 * values.
 */
#include "assetrecord/data/balance_sheet.h"

#include "asset/asset_stat.h"
#include "bean/filter/date_filter.h"
#include "common/money/decimal.h"
#include "currency/currency_convertor.h"
#include "generated/l10n/s.h"

#include <algorithm>
#include <cmath>

// reGroup() relies on this to add each header once. Account rows compare by address, so a copy of
// an account row is not equal to it, even with the same snapshot.
bool BalanceSheetItemWrapper::operator==(const BalanceSheetItemWrapper &other) const
{
    if (isGroupHeader())
        return other.isGroupHeader() && type == other.type;
    if (isSubGroupHeader())
        return other.isSubGroupHeader() && subType == other.subType;
    return this == &other;
}

// Agrees with operator==, as equal rows must have equal hashes. Two rows of one account share a
// hash but stay unequal.
size_t BalanceSheetItemWrapper::hash() const
{
    if (isGroupHeader())
        return static_cast<size_t>(type);
    if (isSubGroupHeader())
        return static_cast<size_t>(subType);
    return snap ? static_cast<size_t>(snap->assetid) : 0;
}

QString BalanceSheetItemWrapper::toString() const
{
    const QString snapText = snap ? QString::fromStdString(snap->toJson().dump()) : QStringLiteral("null");
    return QStringLiteral("type=%1;subType=%2;snap=%3").arg(type).arg(subType).arg(snapText);
}

// An unknown code, subTypeNone included, gives an empty string.
QString BalanceSheetItemWrapper::getSubTypeName(int code)
{
    switch (code) {
    case subAssetCash:
        return S::balance_sheet_asset_cash();
    case subAssetReceivable:
        return S::balance_sheet_asset_receivable();
    case subAssetBaoxiao:
        return S::balance_sheet_asset_baoxiao();
    case subAssetFixed:
        return S::balance_sheet_asset_fixed();
    case subLiabilityShort:
        return S::balance_sheet_liability_short();
    case subLiabilityLong:
        return S::balance_sheet_liability_long();
    default:
        return {};
    }
}

BalanceSheet BalanceSheet::newSheetFromAssetStat(const AssetStat &stat, const DateFilter &monthFilter)
{
    return newSheetFromAssetStat(stat, monthFilter.year, monthFilter.month);
}

// Each in-count account gets a new snapshot stamped with the sheet's month and holding its own
// copy of the account. The raw amount goes into value and, for a foreign currency, the converted
// one into valueInBase, which reGroup() prefers when summing.
BalanceSheet BalanceSheet::newSheetFromAssetStat(const AssetStat &stat, int year, int month)
{
    BalanceSheet sheet(AssetSnapshot::getDataTimeInSec(year, month));
    const QString base = stat.baseCurrency();
    for (const auto &account : stat.assetList) {
        if (!shouldAddInSheet(*account))
            continue;
        double value = 0;
        if (account->isDebtLoan()) {
            // An amount on the wrong side counts as 0: a debt with money 50 gives 0 and is then
            // dropped by _addItem(), while -50 is kept.
            if (account->stype == Asset::stypeDebt)
                value = account->money <= 0 ? account->money : 0;
            else if (account->stype == Asset::stypeLoan)
                value = account->money > 0 ? account->money : 0;
        } else {
            value = account->getMoneyWithInstalment();
        }
        // Stays unset for an account in the base currency; reGroup() then sums getDisplayValue().
        std::optional<double> valueInBase;
        // Debts and loans too: a foreign debt summed unconverted would mix
        // currencies in the liabilities.
        const QString code = stat.currencyOf(*account);
        if (code != base) {
            const CurrencyMoneyMap one { { code, value } };
            valueInBase = CurrencyConvertor::convertMoneyToBase(stat.priceMap.get(), one);
        }
        auto snap = std::make_shared<AssetSnapshot>();
        snap->assetid = account->assetId;
        snap->dataid = AssetSnapshot::newDataId(account->assetId, sheet.timeInSec);
        snap->isCalculated = true;
        snap->time = sheet.timeInSec;
        snap->userid = account->userid;
        snap->value = value;
        snap->asset = *account;
        snap->valueInBase = valueInBase;
        sheet._addItem(std::move(snap));
    }
    sheet.reGroup();
    return sheet;
}

// Duplicates are found by pointer, so two separate snapshots of one account are both filed. The
// rows and totals do not change until reGroup() runs.
bool BalanceSheet::_addItem(std::shared_ptr<AssetSnapshot> snap)
{
    if (!snap || snap->value == 0)
        return false;
    auto &list = snapMap[getSnapSubType(*snap)];
    if (std::find(list.begin(), list.end(), snap) != list.end())
        return false;
    list.push_back(std::move(snap));
    return true;
}

bool BalanceSheet::isAssetCash(const AssetSnapshot &snap)
{
    if (!snap.asset)
        return false;
    return (snap.asset->type == Asset::typeCredit && snap.value > 0) || snap.asset->isCommon();
}

bool BalanceSheet::isAssetReceivable(const AssetSnapshot &snap)
{
    return snap.asset && snap.asset->stype == Asset::stypeLoan;
}

bool BalanceSheet::isLiabilityCredit(const AssetSnapshot &snap)
{
    return snap.asset && snap.asset->type == Asset::typeCredit;
}

bool BalanceSheet::isLiabilityDebt(const AssetSnapshot &snap)
{
    return snap.asset && snap.asset->stype == Asset::stypeDebt;
}

// The cash test must come first, because isLiabilityCredit() is true for a credit account of
// either sign. A card at 120 gives subAssetCash, one at -120 gives subLiabilityShort. A snapshot
// without an account gives subTypeNone, which reGroup() does not visit, so it appears in no row
// and no total.
int BalanceSheet::getSnapSubType(const AssetSnapshot &snap)
{
    if (isAssetCash(snap))
        return BalanceSheetItemWrapper::subAssetCash;
    if (isAssetReceivable(snap))
        return BalanceSheetItemWrapper::subAssetReceivable;
    if (isLiabilityCredit(snap) || isLiabilityDebt(snap))
        return BalanceSheetItemWrapper::subLiabilityShort;
    return BalanceSheetItemWrapper::subTypeNone;
}

// Walks the sub-types in a fixed order and skips the empty ones. Asset rows sit under a side
// header and a sub-group header; liability rows come straight after their side header.
void BalanceSheet::reGroup()
{
    using W = BalanceSheetItemWrapper;
    totalAsset = 0;
    totalLiability = 0;
    items.clear();
    static const std::pair<int, int> order[] = {
        { W::typeAsset, W::subAssetCash },
        { W::typeAsset, W::subAssetReceivable },
        { W::typeAsset, W::subAssetBaoxiao },
        { W::typeAsset, W::subAssetFixed },
        { W::typeLiability, W::subLiabilityShort },
        { W::typeLiability, W::subLiabilityLong },
    };
    auto contains
        = [this](const W &row) { return std::find(items.begin(), items.end(), row) != items.end(); };
    for (const auto &[group, code] : order) {
        const auto it = snapMap.constFind(code);
        if (it == snapMap.cend() || it->empty())
            continue;
        int assetN = 0, liabilityN = 0;
        double assetSum = 0, liabilitySum = 0;

        W header;
        header.type = group;
        if (!contains(header))
            items.push_back(header);
        if (group == W::typeAsset) {
            W sub;
            sub.type = group;
            sub.subType = code;
            if (!contains(sub)) {
                // When this sub-group follows another, the row before it loses its isLast mark,
                // which leaves the mark on the final row of the asset side.
                items.back().isLast = false;
                items.push_back(sub);
            }
        }
        // An index, not a pointer, because push_back can move the rows.
        std::optional<size_t> previousRow;
        for (const auto &snap : *it) {
            // The sub-type can depend on the value, so a snapshot changed after filing may no
            // longer belong in this list.
            if (getSnapSubType(*snap) != code)
                continue;
            if (previousRow)
                items[*previousRow].isLast = false;
            W row;
            row.snap = snap;
            row.isLast = true;
            items.push_back(row);
            previousRow = items.size() - 1;

            const double amount = snap->valueInBase ? *snap->valueInBase : snap->getDisplayValue();
            // Debts are liabilities and loans are assets whatever the sign; a credit account goes
            // by its amount, and anything else is an asset.
            bool liability = false;
            if (snap->asset && snap->asset->stype == Asset::stypeDebt)
                liability = true;
            else if (snap->asset && snap->asset->stype == Asset::stypeLoan)
                liability = false;
            else if (snap->asset && snap->asset->type == Asset::typeCredit)
                liability = amount <= 0;
            if (liability) {
                ++liabilityN;
                liabilitySum = Decimal::add(liabilitySum, amount);
            } else {
                ++assetN;
                assetSum = Decimal::add(assetSum, amount);
            }
        }
        if (assetSum != 0) {
            assetCount += assetN;
            totalAsset = Decimal::add(totalAsset, assetSum);
        }
        if (liabilitySum != 0) {
            liabilityCount += liabilityN;
            totalLiability = Decimal::add(totalLiability, liabilitySum);
        }
    }
}

// Liabilities normally carry a minus sign: assets of 1000 and liabilities of -400 leave 600.
double BalanceSheet::getTotalBalance() const
{
    return totalAsset - std::fabs(totalLiability);
}

// Liabilities of -400 against assets of 1000 give 0.4, and the ratio can exceed 1. Without
// positive assets the result is 1 if the liabilities are not 0, else 0.
double BalanceSheet::getDebtRatio() const
{
    if (totalAsset > 0)
        return std::fabs(totalLiability) / totalAsset;
    return totalLiability != 0 ? 1 : 0;
}

// The assets' share of both sides together: 1000 against -400 gives 1000 / 1400, about 0.71.
double BalanceSheet::getPercent() const
{
    return totalAsset > 0 ? totalAsset / (std::fabs(totalLiability) + totalAsset) : 0;
}

// Dividing by the absolute value keeps the sign of the change: from -200 to -100 is +100 and +0.5.
// With no earlier sheet, or an earlier balance of 0, the relative change is 0.
std::pair<double, double> BalanceSheet::getDiffValue() const
{
    if (!lastSheet)
        return { 0.0, 0.0 };
    const double p = lastSheet->getTotalBalance();
    const double change = getTotalBalance() - p;
    return { change, p != 0 ? change / std::fabs(p) : 0.0 };
}

QString BalanceSheet::toString() const
{
    QStringList rows;
    for (const auto &row : items)
        rows << row.toString();
    return QStringLiteral("timeInSec=%1;items=[%2]").arg(timeInSec).arg(rows.join(QStringLiteral(", ")));
}
