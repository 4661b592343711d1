/*
 * Takes snapshots of three bill display switches and flips them on request. A toggle sets the
 * provider first; onUpdateSwitch then records the value in the user's configuration and sends it
 * to the server as 1 or 0.
 */
#include "core/bill/bill_display_settings.h"

#include "core/config/user_api_configs.h"
#include "core/home_page/home_switch_providers.h"
#include "core/settings/user_switches.h"

const QString BillDisplaySettings::kShowIconKey = QStringLiteral("billshowicon");
const QString BillDisplaySettings::kFullCategoryKey = QStringLiteral("billfullcategory");
const QString BillDisplaySettings::kRemarkFirstKey = QStringLiteral("billremarkfirst");

// The result is a copy of the values at this moment; a later toggle does not change it.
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
void toggle(SwitchProvider &provider, const QString &key)
{
    // Computed once, so the provider, the stored configuration and the server all get the same new
    // value.
    const bool value = !provider.value();
    provider.set(value);
    BillDisplaySwitches::onUpdateSwitch(key, value);
}
} // namespace

void BillDisplaySwitches::toggleBillShowIcon()
{
    // Provider and key must belong to the same switch, here and in the two toggles below; a mixed
    // pair would flip one switch and save another.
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
    // The local value stays whatever the server answers; offline it waits
    // for the server in the user switches' queue.
    UserApiConfigs::updateUserSwitch(key, value ? 1 : 0);
    UserSwitches::send(key, Json(value ? 1 : 0));
}
