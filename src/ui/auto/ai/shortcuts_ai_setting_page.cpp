/*
 * Lays out a settings page in two parts: a quota guide shown in every state, and a card with one
 * switch per account once accounts have been loaded. The constructor starts loadAssetData(), which
 * replaces _data, while toggleAsset() edits one entry of it. Both call rebuild() after changing
 * the state, and fill() draws whatever _loading and _data hold at that moment.
 */
#include "ui/auto/ai/shortcuts_ai_setting_page.h"

#include "core/async/fire_and_forget.h"
#include "core/auto/shortcuts_config.h"
#include "generated/l10n/s.h"
#include "ui/widget/notice/dv_page_guide_widget.h"

#include <QPointer>
#include <QVBoxLayout>

ShortcutsAiSettingPage::ShortcutsAiSettingPage(std::optional<VeskUsageInfo> usage, QWidget *parent)
    : SettingsListPage(QStringLiteral("shortcuts_ai_setting_page"), parent)
    , _usage(usage)
{
    start();
    fireAndForget(loadAssetData(), "AI settings accounts");
}

QString ShortcutsAiSettingPage::pageTitle() const
{
    return S::dovane_auto_ai_matching();
}

void ShortcutsAiSettingPage::fill(QVBoxLayout *column)
{
    DVPageGuideWidget::Options guide;
    guide.title = S::dovane_auto_ai_matching_quota_title();
    guide.tips = { S::dovane_auto_ai_matching_quota_message(monthlyLimit()) };
    guide.margin = QMargins(0, 0, 0, 0);
    auto *box = new DVPageGuideWidget(guide);
    box->setObjectName(QStringLiteral("auto_ai_quota_guide"));
    column->addWidget(box);
    if (_loading || _data.accounts.empty())
        return;
    QPointer<ShortcutsAiSettingPage> self = this;
    SettingsRow head { QStringLiteral("auto_ai_asset_header"),
        S::dovane_auto_ai_matching_asset_optimization() };
    head.subTitle = S::dovane_auto_ai_matching_asset_optimization_desc();
    head.chevron = false;
    QList<SettingsRow> rows { head };
    for (const Asset &a : _data.accounts) {
        SettingsRow row { QStringLiteral("auto_ai_asset_") + QString::number(a.assetId), a.name };
        // The switch shows the inverse of skipAi: 0 is on, anything else is off.
        row.switchValue = _data.configs.value(a.assetId).skipAi == 0;
        // The handler keeps the id, not a reference to the account, because a later load replaces
        // _data.
        const qint64 id = a.assetId;
        row.onTap = [self, id] {
            if (self)
                fireAndForget(self->toggleAsset(id), "AI account switch");
        };
        rows << row;
    }
    column->addWidget(buildSettingsCard(rows, 8));
}

QCoro::Task<> ShortcutsAiSettingPage::loadAssetData()
{
    QPointer<ShortcutsAiSettingPage> self = this;
    _loading = true;
    rebuild();
    auto load = AutoRecordService::loadAiAccounts();
    std::optional<AutoRecordService::AiAccounts> data = co_await std::move(load);
    if (!self)
        co_return;
    // A load without a result keeps the accounts already held.
    if (data)
        _data = std::move(*data);
    _loading = false;
    rebuild();
}

QCoro::Task<> ShortcutsAiSettingPage::toggleAsset(qint64 assetId)
{
    QPointer<ShortcutsAiSettingPage> self = this;
    // The check comes first because operator[] below would insert an entry for an unknown id.
    if (!_data.configs.contains(assetId))
        co_return;
    AssetAiConfig &config = _data.configs[assetId];
    config.skipAi = config.skipAi == 0 ? 1 : 0;
    // A copy is saved, since _data may change while the save is suspended.
    const AssetAiConfig written = config;
    rebuild();
    auto save = AutoRecordService::saveAiConfig(written);
    // The shortcuts hook runs only after a successful save.
    if (co_await std::move(save)) {
        auto hook = ShortcutsConfig::onAssetChanged();
        co_await std::move(hook);
    }
}
