#pragma once

#include "common/records/bill.h"
#include "common/records/i_bean.h"

#include <QList>
#include <QString>
#include <optional>

// One line of the local change log of destructive or noteworthy actions.
// Times and the time part of the id are milliseconds.
class UserLog : public IBean {
public:
    qint64 logid = 0;
    std::optional<QString> userid;
    qint64 time = 0;
    std::optional<QString> tag;
    QString message;

    static UserLog fromJson(const Json &map);
    Json toJson() const override;

    // A line made now by the signed-in user (none while signed out). Its id
    // is the time plus a random number below 10000, moved on to the next
    // free id when this process already gave that one.
    static UserLog newLog(const QString &tag, const QString &message);

    static UserLog newClearBookLog(const QString &bookName, qint64 bookId, qint64 start, qint64 end);
    static UserLog newModifyBillLog(const Bill &bill, const Json &changedFields);
    static UserLog newDeleteBillLog(const Bill &bill);
    static UserLog newBatchDeleteBillLog(const QList<qint64> &billIds);
    static UserLog newBatchModifyBillLog(const QList<qint64> &billIds, const Json &changedFields);
    static UserLog newDeleteAssetLog(const QString &name, qint64 assetId, double money);
    static UserLog newAssetDiffLog(
        const QString &name, qint64 assetId, bool generateDiffBill, double oldValue, double newValue);
    static UserLog newClearBudgetLog(const QString &bookName, const QString &dateFilterValue);
    static UserLog newImageUploadError(const QString &error);
    static UserLog newSwitchLocation(const std::optional<QString> &newMark);
    static UserLog newAvatarLog(const QString &oldAvatar, const QString &newAvatar);

    // Tests start from a clean slate of given ids.
    static void resetIssuedIdsForTest();
};
