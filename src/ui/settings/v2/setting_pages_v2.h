#pragma once

#include "core/home_page/home_switch_providers.h"
#include "ui/settings/settings_kit.h"

#include <memory>
#include <vector>

// The account features: accounts, grace periods, balance sheet and trend,
// debt management. The three below "Assets" show only while it is on.
class AssetManageSettingPageV2 : public SettingsListPage {
    Q_OBJECT
public:
    explicit AssetManageSettingPageV2(QWidget *parent = nullptr);

protected:
    QString pageTitle() const override;
    void fill(QVBoxLayout *column) override;

private:
    std::vector<std::unique_ptr<SwitchProvider::Watch>> _watches;
};

// Which option chips the bill-entry keypad offers, with a preview of them
// in their fixed order.
class BillKeyboardManageSettingPageV2 : public SettingsListPage {
    Q_OBJECT
public:
    explicit BillKeyboardManageSettingPageV2(QWidget *parent = nullptr);
    // The chips the preview shows, in order.
    static QStringList previewChips();

protected:
    QString pageTitle() const override;
    void fill(QVBoxLayout *column) override;

private:
    std::vector<std::unique_ptr<SwitchProvider::Watch>> _watches;
};

// Import, export and clearing bills in one card; what is active follows the
// sign-in when the page is built.
class BillManageSettingPageV2 : public SettingsListPage {
    Q_OBJECT
public:
    explicit BillManageSettingPageV2(QWidget *parent = nullptr);

protected:
    QString pageTitle() const override;
    void fill(QVBoxLayout *column) override;
};

// The multi-currency switch, the base currency and, while the switch is on,
// the currency list with its search and selection switches.
class MultiCurrencySettingPageV2 : public SettingsListPage {
    Q_OBJECT
public:
    explicit MultiCurrencySettingPageV2(QWidget *parent = nullptr);

protected:
    QString pageTitle() const override;
    void fill(QVBoxLayout *column) override;

private:
    bool _shownOn = false;
};

// Display and shortcut preferences in two cards.
class QuickFunctionManageSettingPageV2 : public SettingsListPage {
    Q_OBJECT
public:
    // `fromPushedMinePage`: opened from a "mine" page pushed as a page of
    // its own (the minimal navigation hides the mine tab).
    explicit QuickFunctionManageSettingPageV2(bool fromPushedMinePage = false, QWidget *parent = nullptr);

    void toggleMinimalNavigation();
    void showMoneyColorSheet();

protected:
    QString pageTitle() const override;
    void fill(QVBoxLayout *column) override;

private:
    bool _fromPushedMinePage;
    bool _removedMinePage = false;
};

void registerSettingPagesV2();
