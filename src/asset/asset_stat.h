#pragma once

#include "bean/asset.h"
#include "bean/asset_group.h"
#include "currency/currency_price_map.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Amounts per currency code; every addition is rounded to 2 decimals.
class AssetCurrencySet {
public:
    QMap<QString, double> moneyMap;

    void record(const QString &currency, double amount);
    double getMoneyInBase(const CurrencyPriceMap *rates) const;
    bool isEmpty() const { return moneyMap.isEmpty(); }
};

// One row of an account list: exactly one of `asset`, `type` and `group` is
// set and decides the row kind.
struct AssetItem {
    std::shared_ptr<Asset> asset;
    std::optional<int> type; // a type header
    std::optional<AssetGroup> group; // a custom-group header
    // An account row is shown; a header is unfolded.
    bool visible = true;
    std::optional<AssetCurrencySet> currencySet;
    // This header carries the credit-card summary; at most one does.
    bool showCreditInfo = false;

    bool isAsset() const { return asset != nullptr; }
    bool isHeader() const { return !asset; }
    bool isTypeHeader() const { return !asset && type.has_value(); }
    bool isGroupHeader() const { return !asset && group.has_value(); }
    QString getName() const;
};

// The rows and totals of an account list, rebuilt in one call from the
// user's accounts. Totals are converted on each call with the rates held, so
// new rates only need a new `priceMap`.
//
// Unlike the list it replaces, every amount (debts and loans included) is
// kept per currency and converted, and an account naming a group that is not
// (or no longer) known is listed and counted with the ungrouped accounts.
struct AssetStatOptions {
    std::vector<AssetGroup> customGroups {};
    std::shared_ptr<const CurrencyPriceMap> priceMap {};
    bool sortByType = true;
    // A strict "less than" over the ungrouped accounts.
    std::function<bool(const Asset &, const Asset &)> sortCallback {};
};

class AssetStat {
public:
    using Options = AssetStatOptions;

    // Positive side per currency: counted ordinary accounts, counted cards
    // with a balance of 0 or more after instalments, and unfinished loans.
    std::optional<AssetCurrencySet> totalSet;
    // Counted cards below 0 after instalments.
    std::optional<AssetCurrencySet> creditSet;
    double installMoney = 0;
    // Unfinished counted debts (balances capped at 0 from above) and loans
    // (capped at 0 from below), and their principals, per currency.
    AssetCurrencySet debtSet;
    AssetCurrencySet loanSet;
    AssetCurrencySet debtPrincipalSet;
    AssetCurrencySet loanPrincipalSet;

    std::vector<std::shared_ptr<Asset>> assetList; // accounts that became rows, in row order
    std::vector<AssetItem> itemList;
    std::shared_ptr<const CurrencyPriceMap> priceMap;
    std::vector<AssetGroup> customGroups;
    QMap<QString, AssetCurrencySet> groupSets;
    QMap<QString, bool> groupCollapsed;

    // status: the account status to keep, -1 for all. The records are kept
    // and changed in place (`isLastInGroup`, shared-limit fields).
    void setAssetList(std::vector<std::shared_ptr<Asset>> assets, int status, bool withDebtLoan,
        bool withTypeHeader, Options options = {});
    void setAssetList(const std::vector<Asset> &assets, int status, bool withDebtLoan, bool withTypeHeader,
        Options options = {});

    // Flips a header's fold state, carries it to the rows under it and
    // saves it; nothing for an account row.
    void toggleGroupVisible(int row);

    double getTotalMoney() const;
    double getTotalCredit() const; // 0 or negative
    double getDebtMoney() const; // 0 or negative
    double getLoanMoney() const; // 0 or positive
    double getDebtPrincipal() const;
    double getLoanPrincipal() const;
    double getTotalLiability() const;
    double getLeft() const;
    bool hasMultipleCurrency() const;
    bool needConvertCurrency() const;
    // The session's base currency.
    QString baseCurrency() const;
    // The account's currency, the base one when empty.
    QString currencyOf(const Asset &asset) const;

    static void processSharedLimit(
        const std::vector<std::shared_ptr<Asset>> &cards, const CurrencyPriceMap *rates);

    static QString typeVisibleKey(int type);
    static QString groupVisibleKey(const QString &groupId);

private:
    void countAccount(const Asset &asset, AssetCurrencySet &headerSet, bool countOtherTypes);
    void customGroupPass(const std::vector<std::shared_ptr<Asset>> &assets, int status);
    void typePass(std::vector<std::shared_ptr<Asset>> accounts, int status, bool withDebtLoan,
        bool withTypeHeader, const QMap<int, bool> &previousFolds, bool hadPrevious, const Options &options);
    void chooseCreditSummaryHeader();
    static bool statusMatches(int status, const Asset &asset)
    {
        return status == -1 || status == asset.status;
    }
};
