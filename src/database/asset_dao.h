#pragma once

#include "bean/asset.h"
#include "database/base_dao.h"

#include <functional>

// A credit card's interest-free periods as the reminder list shows them.
// The day counts come from the credit-card rules, handed in by the caller.
struct GracePeriodItem {
    Asset asset;
    int currentGracePeriod = 0;
    int maxGracePeriod = 0;
    bool remindOn = true;
};

struct GracePeriodRules {
    std::function<int(const CreditInfo &)> currentGracePeriod {};
    std::function<int(const CreditInfo &)> maxGracePeriod {};
};

// Accounts ("user_asset"). Credit cards come with their instalment plans.
class AssetDao : public BaseDao<Asset> {
public:
    static const QString kTable;

    QString getTableName() const override { return kTable; }
    std::optional<Asset> parseFromDB(const std::optional<Json> &row) const override { return read(row); }

    // status -1: any; type none: any.
    QCoro::Task<std::vector<Asset>> listAllAssets(QString userId, int status,
        std::optional<int> type = std::nullopt, bool withDebtLoan = false, int incountFlag = -1);
    static std::vector<OrderByCol> assetSortCols();
    QCoro::Task<std::vector<Asset>> listDebtLoan(QString userId, bool isDebt, bool finished);
    static std::vector<OrderByCol> debtLoanSortCols();
    QCoro::Task<std::vector<Asset>> listBySType(QString userId, int stype);

    // An id below 1 (or none) gives nothing without touching the database.
    QCoro::Task<std::optional<Asset>> findById(QVariant key) override;
    // The same, but only an account of `userId`: ids that come from outside
    // the app never reach another local user's account.
    QCoro::Task<std::optional<Asset>> findByIdOfUser(qint64 id, QString userId);
    // Writes an account the server returned. For an edit (`isEdit`, id above
    // 0) whose name differs from the stored one, the new name is written into
    // the account's bills too, in the same transaction; true then.
    QCoro::Task<bool> saveSubmitted(std::optional<Asset> asset, bool isEdit);
    // Never clears the table.
    QCoro::Task<> saveAll(std::vector<Asset> records, bool clearAllAtFirst = false) override;

    // Replaces the user's accounts of one status with a fresh server list,
    // keeping each credit card's locally known last payment, in one
    // transaction; false (and the old rows kept) when the save failed.
    QCoro::Task<bool> savePreviewList(QString userId, std::vector<Asset> accounts, int status);
    // Numbers the accounts' `sort` from 0 in list order; only that column is
    // written, so nothing else of a copy held since a page opened goes back.
    QCoro::Task<> reOrder(std::vector<Asset> accounts);
    // Edits the stored account in one transaction that reads it first and
    // writes back only the columns `change` altered; none when it is gone.
    QCoro::Task<std::optional<Asset>> change(qint64 id, std::function<bool(Asset &)> change);
    QCoro::Task<int> clearGroupIdForUserGroup(QString userId, QString groupId);

    // The signed-in user's shown credit cards with their grace periods,
    // longest current period first.
    QCoro::Task<std::vector<GracePeriodItem>> loadGracePeriodList(GracePeriodRules rules);
    // The cards sharing the card's limit, primary first; none for a card
    // without credit information.
    QCoro::Task<std::optional<std::vector<Asset>>> loadSharedLimitAsset(Asset card);

    static std::optional<Asset> read(const std::optional<Json> &row);
    static std::vector<Asset> listAllAssetsOn(SqlConnection &c, const QString &userId, int status,
        std::optional<int> type, bool withDebtLoan, int incountFlag);
};
