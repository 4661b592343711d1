#pragma once

#include "bean/asset.h"
#include "bean/asset_delete_check.h"
#include "bean/asset_type.h"
#include "bean/bank.h"
#include "bean/user_log.h"
#include "common/json/json.h"
#include "common/records/installment.h"
#include "core/presenter/presenter.h"

#include <QStringList>

#include <optional>
#include <vector>

// The adjustment bill the server books with an account whose balance moved.
struct AssetDiffParams {
    QString remark;
    int billflag = 0;
    qint64 cateid = -1;
    std::optional<QStringList> images;

    // "cateid" and "billflag" always; "remark" and "images" only when given.
    Json toJson() const;
    // The adjustment's type: income for a rise, else expense.
    static int billTypeFor(double oldMoney, double newMoney);
    // Flag bits an adjustment starts with: an income drops them all when
    // the last bits excluded it from the budget.
    static int startFlags(int lastFlags, int billType);
};

// What the account form holds when it saves.
struct AssetFormInput {
    QString name;
    QString remark;
    double entered = 0; // the balance field, rounded to cents
    AssetType type;
    std::optional<Bank> bank;
    QString currency;
    bool multiCurrency = false;
    bool incount = true;
    QString groupId;
    // Credit cards.
    int stateDate = -1;
    bool stateIn = false;
    std::optional<QString> payDate;
    std::optional<double> creditLimit;
    std::optional<Asset> shareLimitAsset;
};

// The rules of the account form that need no window.
class AssetFormRules {
public:
    static constexpr int kMaxName = 30;
    // Subtypes whose account takes icon and colour from a bank.
    static bool needBank(std::optional<int> stype);
    // Minus what the card's counted plans still owe (their money, with the
    // fee when it is counted in), cut to cents after each plan.
    static double installTotal(const std::vector<Installment> &plans);
    // The balance stored for what the user entered: a card's stored balance
    // leaves its open instalments out. None when a card's entered debt is
    // smaller than those instalments.
    static std::optional<double> storedMoney(
        bool isCredit, double entered, std::optional<double> installTotal);
    // The name check: empty text or a refusal message.
    static QString nameRefusal(const QString &trimmedName);
    // `record` with the form's values; the caller's account is never
    // touched (the form works on a copy). With multi-currency off the account
    // keeps the currency it has; a new one gets none.
    static Asset apply(Asset record, const AssetFormInput &input, double money);
};

// Saves an account through the server and stores what the server returned:
// the adjustment bill it made, then the account, announced afterwards.
class AssetSubmitPresenter : public Presenter {
public:
    using Presenter::Presenter;

    QCoro::Task<Done> submit(Asset record, std::optional<AssetDiffParams> diff, UserLog log);
};

// Deleting an account: the server first, then the row and its bills in one
// transaction; the announcements follow the local removal.
class AssetDeletePresenter : public Presenter {
public:
    using Presenter::Presenter;

    QCoro::Task<Result<AssetDeleteCheck>> check(qint64 assetId);
    QCoro::Task<Done> deleteAccount(Asset account);
    // The second confirmation's message for what the server counted.
    static QString checkMessage(const AssetDeleteCheck &check);
};
