#pragma once

#include "bean/credit_info.h"
#include "common/records/i_bean.h"
#include "common/records/installment.h"

#include <QList>
#include <QString>
#include <optional>

// Extras of an account (key "extra").
class AssetExtra : public IBean {
public:
    std::optional<double> initmoney;
    std::optional<QString> bank;
    std::optional<qint64> ftime; // when a debt or loan was finished

    static AssetExtra fromJson(const Json &map);
    Json toJson() const override;
};

// Debt or loan data (key "loan"); dates are "yyyy-MM-dd".
class LoanInfo : public IBean {
public:
    std::optional<qint64> accountId;
    std::optional<QString> startdate;
    std::optional<QString> enddate;
    std::optional<QString> remark;
    std::optional<double> money; // principal, signed as the balance
    std::optional<double> totalpay;

    static LoanInfo fromJson(const Json &map);
    Json toJson() const override;
};

// One account: cash, bank, credit card, prepaid, investment, debt or loan.
class Asset : public IBean {
public:
    enum Type { typeCommon = 1, typeCredit = 2, typeRecharge = 3, typeInvest = 4, typeDebtLoan = 5 };
    enum SubType { stypeDefault = 12, stypeHuaBei = 22, stypeDebt = 51, stypeLoan = 52 };
    enum Status { statusNormal = 0, statusFinished = 1, statusHidden = 2 };

    qint64 assetId = -1;
    QString userid;
    QString name;
    std::optional<QString> icon;
    std::optional<QString> color;
    double money = 0;
    int incount = 1;
    int type = typeCommon;
    int stype = stypeDefault;
    std::optional<LoanInfo> loanInfo;
    std::optional<CreditInfo> creditInfo;
    qint64 createtime = 0;
    int status = statusNormal;
    std::optional<AssetExtra> extra;
    int sort = 0;
    std::optional<qint64> lastPayTime;
    std::optional<QString> currency; // none: the base currency
    std::optional<QString> remark;
    std::optional<QString> groupId;

    // Never stored: the card's instalment plans, and a display flag.
    QList<std::optional<Installment>> installmentList;
    bool isLastInGroup = false;

    Asset() = default;
    explicit Asset(QString userid)
        : userid(std::move(userid))
    {
    }

    // Placeholder shown while an account missing locally is fetched.
    static Asset fromId(qint64 id, const QString &userid);

    // Server maps and rows alike; none for null or an empty map. Throws
    // MissingKeysError, NullValuesError or JsonFormatError.
    static std::optional<Asset> fromJson(const Json &map);
    Json toJson() const override;
    Json toDbJson() const override;

    // Same account: same id.
    bool operator==(const Asset &other) const { return assetId == other.assetId; }

    bool isCommon() const { return type == typeCommon || type == typeRecharge || type == typeInvest; }
    bool isDebtLoan() const { return type == typeDebtLoan; }
    bool isFinished() const { return status == statusFinished; }
    bool isVisible() const { return status == statusNormal; }
    bool isHuaBei() const { return type == typeCredit && stype == stypeHuaBei; }
    bool isBaseCurrency() const;

    void toggleVisible();
    void addMoney(double amount);
    // The plans of a card, in the shared rule's form.
    QList<const Installment *> plans() const;
    double getInstallMoney() const;
    double getMoneyWithInstalment() const;
    double getDebtLoanMoney() const;

    // Credit left on a card, with a shared limit when one is set.
    double getAvailable() const;
    // Whether a card counts as repaid for the statement of the given month:
    // the last repayment fell in that year and month, before the repayment date.
    static bool isHasPay(const QDateTime &payDate, qint64 lastPayTime, int year, int month);

    // Orders by type (credit cards first), then sort, subtype, creation time.
    template<typename A, typename B> static int sortAssetByType(const A &a, const B &b);
    // Visible accounts first, then as sortAssetByType.
    static int sortAssetByTypeAndVisible(const Asset &a, const Asset &b);

private:
    Json toMap(bool nestedAsText) const;
};

namespace asset_detail {
template<typename T> int compare(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
} // namespace asset_detail

template<typename A, typename B> int Asset::sortAssetByType(const A &a, const B &b)
{
    using asset_detail::compare;
    if (a.type == b.type) {
        if (a.sort == b.sort) {
            if (a.stype == b.stype)
                return compare<qint64>(a.createtime, b.createtime);
            return compare<qint64>(a.stype, b.stype);
        }
        return compare<qint64>(a.sort, b.sort);
    }
    if (a.type == typeCredit)
        return -1;
    if (b.type == typeCredit)
        return 1;
    return compare<qint64>(a.type, b.type);
}
