#pragma once

#include "bean/asset.h"
#include "bean/asset_ai_config.h"
#include "common/records/bill.h"
#include "core/auto/ocr_auto_bill_log.h"

#include <QCoro/QCoroTask>
#include <QMap>

#include <optional>
#include <vector>

// The month's AI matching quota.
struct VeskUsageInfo {
    qint64 monthlyLimit = 0;
    qint64 usedMonth = 0;
    qint64 remainingMonthly = 0;
    // Throws when a counter (or "monthResetTime", "minuteLimit") has the
    // wrong type; a missing counter is 0.
    static VeskUsageInfo fromJson(const Json &map);
    QVariantMap toVariant() const;
    static std::optional<VeskUsageInfo> fromVariant(const QVariant &v);
    // The bar's fill: used ÷ limit clamped to 0..1 (0 without a limit).
    double fraction() const;
};

// What the automation screens read and write; errors are logged here and
// never reach a screen.
class AutoRecordService {
public:
    // The signed-in user's newest recognition logs; empty after a failure.
    static QCoro::Task<std::vector<CombinedAutoBillLog>> loadLogs();
    // None for an id below 1 (without touching the database) or a bill
    // deleted since.
    static QCoro::Task<std::optional<Bill>> findBill(qint64 billId);

    // The month's quota from the server; none when it did not come.
    static QCoro::Task<std::optional<VeskUsageInfo>> loadUsage();

    struct AiAccounts {
        std::vector<Asset> accounts;
        QMap<qint64, AssetAiConfig> configs;
    };
    // Accounts of status 0 without debt and loan accounts, with their rows.
    static QCoro::Task<std::optional<AiAccounts>> loadAiAccounts();
    static QCoro::Task<bool> saveAiConfig(AssetAiConfig config);

    // The set-up address of the phone automation: the result, or the
    // server's error text, or neither.
    struct ShortcutsUrl {
        std::optional<QString> url;
        std::optional<QString> error;
    };
    static QCoro::Task<ShortcutsUrl> getShortcutsUrl();

    // Hands the set-up address to the native side: none once it installed
    // the automation, else the error. A platform error (none here) is a
    // failure, never an installed automation.
    static QCoro::Task<std::optional<QString>> installShortcut(QString url);
    // The native answer (1: allowed), none when there was no integer.
    static QCoro::Task<std::optional<qint64>> requestNotificationPermission();
    // The whole configuration as it is stored now, to "updateShortcutData".
    static QCoro::Task<> pushConfig();
    static QCoro::Task<> playVideo(bool actionButton);
    // Toasts only for the developer accounts.
    static void showDebugError(const QString &text);
};
