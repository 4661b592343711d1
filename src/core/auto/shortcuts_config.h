#pragma once

#include "common/json/json.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The user's automation options, as the native side receives them.
struct CustomConfig {
    QString userId;
    int enableTags = 0;
    int billFlagCount = 0;
    int billFlagBudget = 0;
    int gotoAddPage = 0;
    int enableNotify = 1;
    int enableBillImage = 1;
    int enableAiMatching = 0;
    int enableRemark = 1;
    int enableAssetMatching = 1;

    // Keys whose value is the default are left out, except "enableNotify".
    Json toJson() const;

    static const QString kFlagCountKey;
    static const QString kFlagBudgetKey;
    static const QString kGotoAddKey;
    static const QString kNotifyKey;
    static const QString kBillImageKey;
    static const QString kAiKey;
    static const QString kRemarkKey;
    static const QString kAssetMatchingKey;
    static const QString kNotificationPermissionKey;
    static const QString kShortcutAddedKey;
};

// What "updateShortcutData" carries: user, current book and options. The
// lists of categories, accounts, books and tags are never handed over.
struct ShortcutsAutoConfigs {
    QString userId;
    qint64 bookId = -1;
    CustomConfig customConfig;

    static ShortcutsAutoConfigs init(CustomConfig config);
    QCoro::Task<Json> assembleConfigs() const;
    Json assemble() const;
};

// Configuration hooks the rest of the program calls after its changes. On
// this desktop nothing is pushed from them.
class ShortcutsConfig {
public:
    static CustomConfig loadCustomConfigs();

    // Gives an error text or none; pushes nothing here.
    static QCoro::Task<std::optional<QString>> updateAllConfig(
        bool category = true, bool asset = true, bool book = true, bool tag = true, bool firstSetup = false);
    static QCoro::Task<bool> onAccountChanged();
    static QCoro::Task<bool> onAssetChanged();
    static QCoro::Task<bool> onBookChanged();
    static QCoro::Task<bool> onCategoryChanged();
    static QCoro::Task<bool> onTagChanged();
    static QCoro::Task<bool> onBookSwitched();

    // {"category": [...], "asset": [...]} of the signed-in user, as JSON text.
    static QCoro::Task<QString> debugInfoText();
};

// Readiness and the settings page of the HarmonyOS auto record: inert on
// this desktop.
class AutoRecordHelper {
public:
    static bool isHarmony() { return false; }
    static QCoro::Task<bool> isReady();
    // Opens the HarmonyOS settings page for a signed-in user there; here
    // nothing (the settings row takes no space either).
    static QCoro::Task<> gotoRecordSettingsPage();
};

class HarmonyAutoHelper {
public:
    static QCoro::Task<bool> autoIsSupport();
    static QCoro::Task<bool> isReady();
};
