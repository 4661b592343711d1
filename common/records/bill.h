#pragma once

#include "common/records/bill_extra.h"
#include "common/records/category.h"
#include "common/records/tag.h"
#include "common/json/cow_box.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

enum class BillImageSize { small, medium, large };
QString toString(BillImageSize size);

// The facts of an account that a bill keeps: id and display name, and the
// currency for conversions (none means the base currency). Callers build it
// from their account record.
struct AccountRef {
    qint64 id = -1;
    QString name;
    std::optional<QString> currency;

    // From any account record with `assetId`, `name` and `currency`.
    template<typename A> static AccountRef of(const A &asset)
    {
        return AccountRef { asset.assetId, asset.name, asset.currency };
    }
};

// One bookkeeping entry.
class Bill {
public:
    enum Type {
        Spend = 0,
        Income = 1,
        Transfer = 2,
        CreditRepay = 3,
        DebtReceive = 4,
        Baoxiao = 5,
        DebtBorrow = 6,
        DebtLend = 7,
        DebtRepay = 9,
        InterestExpense = 10,
        InterestIncome = 11,
        Refund = 20,
        BaoxiaoRecord = 21,
        BaoxiaoPack = 22,
        AllTypes = -1,
    };
    enum Status { StatusDeleted = 0, StatusSynced = 1, StatusChanged = 2 };
    enum Platform { PlatformNormal = 0, PlatformRepeat = 120, PlatformInstallment = 121, PlatformAuto = 122 };

    // Members are ordered by size so the record packs without holes; the
    // nested records and the in-memory lists are shared boxes, so a copy of
    // a bill is a few pointers and bills read from one category cache share
    // one category.
    std::optional<QString> remark;
    std::optional<QString> fromact;
    std::optional<QString> targetact;
    std::optional<QString> userName;
    std::optional<QString> bookName;
    std::optional<QStringList> images;
    // Never read from or written to JSON or rows.
    std::optional<QString> catename;

    QString userid;
    std::optional<qint64> cateid;

    qint64 id = -1;
    qint64 bookId = -1;
    double money = 0; // net of any fee or coupon held in the extra
    qint64 time = 0;
    qint64 createtime = 0;
    qint64 updatetime = 0;
    qint64 assetid = -1;
    qint64 fromid = -1;
    qint64 targetid = -1;
    qint64 packId = -1;
    CowBox<Category> category; // server form only, never a row
    CowBox<BillExtra> extra;

    // Never read from or written to JSON or rows.
    CowBox<Category> parentCategory;
    CowBox<QList<Tag>> tagList;
    CowBox<QList<Bill>> packBills;
    CowBox<QList<Bill>> refundBills;
    CowBox<QList<Bill>> baoxiaoBills;

    int type = 0;
    int status = StatusChanged;
    int platform = PlatformNormal;
    bool isLastInGroup = false;

    // A new pending bill with a generated id, created and updated now.
    static Bill newInstance(const QString &userid, int type, const std::optional<QString> &remark,
        qint64 time, double money, const std::optional<QStringList> &images = std::nullopt);

    // A server map or a row; none for null. Throws MissingKeysError for a
    // missing required value and JsonFormatError for a value of the wrong kind.
    static std::optional<Bill> fromJson(const Json &map);
    // The edit time of a change to a bill last edited at `previous`: now,
    // but always after `previous`, so a change made on a device whose clock
    // is behind still counts as later than the version it was made from.
    static qint64 editTimeAfter(qint64 previous);
    Json toJson() const;
    Json toDbJson() const;
    QString toString() const { return dumpJsonText(toJson()); }

    // Bills are the same bill when their ids are equal.
    bool operator==(const Bill &other) const { return id == other.id; }

    // Display.
    QString getTitle(const QString &parentCategoryName = QString(), bool withCategory = true) const;
    static QString getBillTitle(int type, const CowBox<Category> &category = std::nullopt, int packCount = -1,
        const QString &parentCategoryName = QString(), bool withCategory = true);
    std::optional<QString> getDisplayFromAct() const;
    std::optional<QString> getDisplayTargetAct() const;
    std::optional<QString> getDescInfo() const;
    bool hasImages() const { return images && !images->isEmpty(); }
    static std::optional<QString> getImageUrl(const std::optional<QString> &key, BillImageSize size);
    static std::optional<QString> parseSmallImage(const std::optional<QString> &key);
    static std::optional<QString> parseMediumImage(const std::optional<QString> &key);
    static std::optional<QString> parseLargeImage(const std::optional<QString> &key);

    // Type rules.
    bool needSpendCategory() const;
    bool needCategory() const;
    void clearCategoryIfNotNeeded();
    bool canCopy() const;
    bool isAllSpend() const { return type == Spend || type == InterestExpense; }
    bool isAllIncome() const { return type == Income || type == InterestIncome; }

    // Accounts.
    void setAsset(const std::optional<AccountRef> &account);
    void setTransfer(const AccountRef &from, const AccountRef &target);
    qint64 getDebtCurrentAssetId() const;
    qint64 getDebtAboutAssetId() const;
    void setDebtCurrentAsset(const std::optional<AccountRef> &account);
    void setDebtAboutAsset(const std::optional<AccountRef> &account);
    static bool isOtherUserBill(const Bill *bill);

    // Packs of reimbursement records.
    void addPackBill(const Bill &record);
    // The same, with the pack's new amount worked out by the caller:
    // Decimal::add(money, record.getMoneyInBase()).
    void addPackBill(const Bill &record, double newMoney);

    // Sorting, in place.
    static void sortByTime(QList<Bill> &bills, bool desc = true);
    static void sortByMoney(QList<Bill> &bills);
    static void sortBySourceBillTimeDesc(QList<Bill> &bills);

    // Flags, fee and currencies (the extra is created on demand by setters).
    bool isNotCount() const;
    bool isNotBudget() const;
    void setFlag(qint64 flag);
    void setFeeOrCoupon(double fee);
    double getBillTotalMoney() const;
    double getTransFeeStat(const std::optional<QString> &currency) const;
    std::optional<CurrencyExtra> getCurrencyExtra() const;
    void setCurrencyExtra(const std::optional<CurrencyExtra> &currency);
    static std::optional<double> getValueFromCurrency(
        const std::optional<QString> &currency, const CowBox<BillExtra> &extra);
    double getMoneyInBase(const std::optional<QString> &currency = std::nullopt) const;
    void setTagList(const std::optional<QList<Tag>> &tags);

    // Refunds.
    bool canRefund() const { return type == Spend || type == Baoxiao; }
    bool hasRefunded() const { return extra && extra->hasRefunded(); }
    double getTotalRefundMoney() const { return extra ? extra->getTotalRefundMoney() : 0; }
    double getTotalRefundMoneyStat(const std::optional<QString> &currency = std::nullopt) const;

    // Reimbursements.
    bool isBaoXiao() const { return type == Baoxiao; }
    bool hasBaoxiaoedOld() const { return type == Baoxiao && extra && extra->baoxiaoed == 1; }
    bool hasBaoxiaoEdV2() const { return type == Baoxiao && extra && extra->hasBaoXiaoEdV2(); }
    bool hasBaoxiaoedCompat() const { return hasBaoxiaoedOld() || hasBaoxiaoEdV2(); }
    qint64 getBaoxiaoAssetIdOld() const { return hasBaoxiaoedOld() ? targetid : -1; }
    double getBaoXiaoedMoneyCompat() const;
    double getBaoXiaoedMoneyStat(const std::optional<QString> &currency) const;
    void markUnBaoxiao();

    bool isSubBill(qint64 billId) const;
    static double getSubBillsMoneyStat(
        const std::optional<QList<Bill>> &bills, const std::optional<QString> &currency);
    double getRealMoney() const;

private:
    Json toMap(bool asText) const;
    BillExtra &ensureExtra();
};

Q_DECLARE_TYPEINFO(Bill, Q_RELOCATABLE_TYPE);

inline size_t qHash(const Bill &bill, size_t seed = 0)
{
    return qHash(bill.id, seed);
}
