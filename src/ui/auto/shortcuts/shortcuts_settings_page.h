#pragma once

#include "core/auto/auto_record_service.h"
#include "core/auto/shortcuts_config.h"
#include "ui/settings/settings_kit.h"

#include <QCoro/QCoroTask>

#include <optional>

// Automatic bookkeeping through a phone automation: the set-up guide, the
// AI matching card with the month's quota, five options stored per user and
// pushed to the native side at once, the logs and the feedback form.
class ShortcutsSettingsPage : public SettingsListPage {
    Q_OBJECT
public:
    explicit ShortcutsSettingsPage(QWidget *parent = nullptr);

    const CustomConfig &customConfig() const { return _customConfig; }
    bool isBusy() const { return _busy; }
    bool isGuideBusy() const { return _guideBusy; }
    bool aiMatching() const { return _aiMatching; }
    const std::optional<VeskUsageInfo> &usage() const { return _usage; }

    // Before the guide asks the server: true lets it go on.
    QCoro::Task<bool> beforeAddShortcutCallback();
    QCoro::Task<> addShortcuts();
    void toggleEnableBillImage();
    void toggleEnableRemarkCapture();
    void toggleEnableAssetMatching();
    void toggleEnableNotification();
    void updateCustomConfigGotoAddPage(bool value);
    void copyDebugData();
    QCoro::Task<> toggleAiMatching(bool wanted);
    QCoro::Task<> loadUsageInfo();

protected:
    QString pageTitle() const override;
    QWidget *appBarTitleWidget() override;
    QList<QWidget *> appBarActions() override;
    void appBarTapped() override { copyDebugData(); }
    void fill(QVBoxLayout *column) override;

private:
    void flip(int CustomConfig::*field, const QString &key);
    void saveCustomConfigs();
    QWidget *buildGuide();
    QWidget *buildAiCard();
    QWidget *buildQuotaCard();
    void showModeHelp();
    void showTips(const QString &text);

    CustomConfig _customConfig;
    bool _busy = false;
    bool _guideBusy = false;
    bool _aiMatching = false;
    std::optional<VeskUsageInfo> _usage;
    bool _usageRequested = false;
    std::optional<qint64> _lastBarTapMs;
};
