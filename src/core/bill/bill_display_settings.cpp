#include "core/bill/bill_display_settings.h"

#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/home_page/home_switch_providers.h"
#include "core/network/api/user_api.h"
#include "core/session/session_context.h"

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
QCoro::Task<> sendSwitch(QString userId, Json configs)
{
    // The local value stays whatever the server answers.
    co_await UserAPI().updateConfig(std::move(userId), std::move(configs));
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
    const int stored = value ? 1 : 0;
    UserApiConfigs::updateUserSwitch(key, stored);
    const SessionContext &session = SessionContext::instance();
    if (!session.signedIn())
        return;
    Json configs = Json::object();
    configs[key.toStdString()] = stored;
    fireAndForget(sendSwitch(session.loginUserId(), std::move(configs)), "bill display switch");
}
