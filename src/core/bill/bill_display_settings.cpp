#include "core/bill/bill_display_settings.h"

#include "core/config/user_api_configs.h"
#include "core/home_page/home_switch_providers.h"
#include "core/settings/user_switches.h"

const QString BillDisplaySettings::kShowIconKey = QStringLiteral("billshowicon");
const QString BillDisplaySettings::kFullCategoryKey = QStringLiteral("billfullcategory");
const QString BillDisplaySettings::kRemarkFirstKey = QStringLiteral("billremarkfirst");

BillDisplaySettings BillDisplaySettings::current()
{
    auto &p = HomeSwitchProviders::instance();
    BillDisplaySettings s;
    s.showIcon = p.billShowIconSwitchProvider.value();
    s.fullCategory = p.billFullCategorySwitchProvider.value();
    s.remarkFirst = p.billRemarkFirstSwitchProvider.value();
    return s;
}

namespace {
SwitchProvider *providerOf(const QString &key)
{
    auto &p = HomeSwitchProviders::instance();
    if (key == BillDisplaySettings::kShowIconKey)
        return &p.billShowIconSwitchProvider;
    if (key == BillDisplaySettings::kFullCategoryKey)
        return &p.billFullCategorySwitchProvider;
    if (key == BillDisplaySettings::kRemarkFirstKey)
        return &p.billRemarkFirstSwitchProvider;
    return nullptr;
}

void toggle(SwitchProvider &provider, const QString &key)
{
    const bool value = !provider.value();
    provider.set(value);
    BillDisplaySwitches::onUpdateSwitch(key, value);
}
} // namespace

void BillDisplaySwitches::toggleBillShowIcon()
{
    toggle(HomeSwitchProviders::instance().billShowIconSwitchProvider, BillDisplaySettings::kShowIconKey);
}

void BillDisplaySwitches::toggleBillFullCategory()
{
    toggle(HomeSwitchProviders::instance().billFullCategorySwitchProvider,
        BillDisplaySettings::kFullCategoryKey);
}

void BillDisplaySwitches::toggleBillRemarkFirst()
{
    toggle(
        HomeSwitchProviders::instance().billRemarkFirstSwitchProvider, BillDisplaySettings::kRemarkFirstKey);
}

void BillDisplaySwitches::onUpdateSwitch(const QString &key, bool value)
{
    // Offline the value waits for the server; a refusal puts the rows back.
    UserSwitches::storeAndSend(key, value, [key, value] { putBack(key, !value); });
}

void BillDisplaySwitches::putBack(const QString &key, bool value)
{
    if (SwitchProvider *p = providerOf(key))
        p->set(value);
}
