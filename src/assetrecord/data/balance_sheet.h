#pragma once

#include "bean/asset_snapshot.h"

#include <QMap>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class AssetStat;
class DateFilter;

// One display row of a balance sheet: an account row (type 0), the header
// of the assets (1) or liabilities (2), or, with a sub-type above 10, the
// header of one sub-group.
class BalanceSheetItemWrapper {
public:
    enum GroupType { typeAccount = 0, typeAsset = 1, typeLiability = 2 };
    enum SubType {
        subTypeNone = 10,
        subAssetCash = 11,
        subAssetReceivable = 12,
        subAssetBaoxiao = 13,
        subAssetFixed = 14,
        subLiabilityShort = 21,
        subLiabilityLong = 22,
    };

    int type = typeAccount;
    int subType = subTypeNone;
    std::shared_ptr<AssetSnapshot> snap;
    bool isLast = false;

    bool isGroupHeader() const { return type >= 1 && subType <= subTypeNone; }
    bool isSubGroupHeader() const { return type >= 1 && subType > subTypeNone; }
    // Headers by their type or sub-type; an account row only to itself.
    bool operator==(const BalanceSheetItemWrapper &other) const;
    size_t hash() const;
    QString toString() const;

    static QString getSubTypeName(int code);
};

// One month's sheet: asset and liability sides split into sub-groups.
class BalanceSheet {
public:
    explicit BalanceSheet(qint64 timeInSec)
        : timeInSec(timeInSec)
    {
    }

    qint64 timeInSec = 0;
    double totalAsset = 0;
    double totalLiability = 0; // debts and credit balances keep their negative sign
    int assetCount = 0;
    int liabilityCount = 0;
    QMap<int, std::vector<std::shared_ptr<AssetSnapshot>>> snapMap;
    std::vector<BalanceSheetItemWrapper> items;
    std::shared_ptr<const BalanceSheet> lastSheet;

    // The current month's sheet of the accounts that became list rows. Debts
    // and loans in a foreign currency are converted like every other account.
    static BalanceSheet newSheetFromAssetStat(const AssetStat &stat, int year, int month);
    static BalanceSheet newSheetFromAssetStat(const AssetStat &stat, const DateFilter &monthFilter);
    static bool shouldAddInSheet(const Asset &account) { return account.incount == 1; }

    // Files one snapshot; false for a value of 0 or one already filed.
    bool _addItem(std::shared_ptr<AssetSnapshot> snap);
    void reGroup();

    static int getSnapSubType(const AssetSnapshot &snap);
    static bool isAssetCash(const AssetSnapshot &snap);
    static bool isAssetReceivable(const AssetSnapshot &snap);
    static bool isLiabilityCredit(const AssetSnapshot &snap);
    static bool isLiabilityDebt(const AssetSnapshot &snap);

    double getTotalBalance() const;
    double getDebtRatio() const;
    double getPercent() const;
    // (change, relative change) of net assets against the previous month.
    std::pair<double, double> getDiffValue() const;
    bool isSet() const { return !items.empty(); }
    QString toString() const;
};
