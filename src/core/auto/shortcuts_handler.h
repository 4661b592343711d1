#pragma once

#include "bean/book.h"
#include "common/json/json.h"
#include "common/records/bill.h"
#include "core/auto/auto_result.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>

// A payload that is not a JSON object, or a key of the wrong JSON type: the
// channel call fails with an error reply and nothing is saved.
class AutoPayloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns an automation payload into a saved bill without showing a page.
// Payloads are handled one at a time in arrival order; the bill and its
// balance changes are one transaction, so a payload that fails leaves the
// database as it was and two payloads never lose each other's balance
// change.
class ShortcutsHandler {
public:
    // The screenshot step: uploads the accepted inbox image and gives its
    // file key (none when the upload failed). Tests give their own.
    using ImageUploader = std::function<QCoro::Task<std::optional<QString>>(QString path)>;
    static void setImageUploaderForTest(ImageUploader uploader);

    QCoro::Task<AutoResult> receiveDovaneAutoShortcuts(QVariant argument);

    static double getAmount(const Json &payload);
    static std::optional<QString> getRemark(const Json &payload);
    static std::optional<QString> validateBookForAutoBill(qint64 bookId, const std::optional<Book> &book);
    // Writes the link row between a recognition log and the saved bill;
    // never fails outward.
    static QCoro::Task<> saveAutoBillLog(std::optional<QString> logId, Bill bill, QString mode);
    // The first of the tag ids (as a payload or a link gives them) that is
    // not a tag of `userId`; none when all are.
    static QCoro::Task<std::optional<QString>> firstForeignTag(QStringList tags, QString userId);
    // Not waited for.
    static void sendSystemNotification(const QString &title, const QString &description);
    // The "Recorded Failed!" notification, when notifications are on.
    static void notifyError(const QString &text);
    static bool notificationsEnabled();

    // Payloads waiting or running (tests).
    static bool isBusy();

private:
    QCoro::Task<AutoResult> handle(QString text);
};

// The final amount and category handed back to the recognition log.
class VeskAutoBillLogChannel {
public:
    static constexpr int kAttempts = 4;
    static QCoro::Task<bool> updateFinalSnapshot(
        std::optional<QString> finalCategoryName, QString logId, double finalAmount);
};

// One row of "auto_bill_save_log4".
struct IosAutoBillSaveLog {
    QString id;
    std::optional<QString> logId;
    qint64 billId = -1;
    QString userId;
    qint64 bookId = -1;
    qint64 saveTime = 0;
    std::optional<QString> autoMode;

    static IosAutoBillSaveLog create(
        const QString &mode, qint64 billId, qint64 bookId, const QString &logId, const QString &userId);
    Json toJson() const;
    QString toString() const;
};
