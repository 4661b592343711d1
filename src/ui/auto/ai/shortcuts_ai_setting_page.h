#pragma once

#include "core/auto/auto_record_service.h"
#include "ui/settings/settings_kit.h"

#include <QCoro/QCoroTask>

#include <optional>

// The AI matching quota explained, and one switch per account that keeps
// the account out of the AI matching.
class ShortcutsAiSettingPage : public SettingsListPage {
    Q_OBJECT
public:
    explicit ShortcutsAiSettingPage(std::optional<VeskUsageInfo> usage, QWidget *parent = nullptr);

    bool isLoading() const { return _loading; }
    const AutoRecordService::AiAccounts &accounts() const { return _data; }
    qint64 monthlyLimit() const { return _usage ? _usage->monthlyLimit : 2000; }
    QCoro::Task<> loadAssetData();
    QCoro::Task<> toggleAsset(qint64 assetId);

protected:
    QString pageTitle() const override;
    void fill(QVBoxLayout *column) override;

private:
    std::optional<VeskUsageInfo> _usage;
    AutoRecordService::AiAccounts _data;
    bool _loading = true;
};
