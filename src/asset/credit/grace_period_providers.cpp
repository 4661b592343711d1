/*
 * Keeps one process-wide copy of the grace-period switch, read from the user configuration on
 * first use and cached from then on.
 */
#include "asset/credit/grace_period_providers.h"

#include "core/config/user_api_configs.h"

GracePeriodProviders &GracePeriodProviders::instance()
{
    static GracePeriodProviders providers;
    return providers;
}

bool GracePeriodProviders::switchOn() const
{
    if (_switch < 0)
        _switch = UserApiConfigs::isGracePeriodEnabled() ? 1 : 0;
    return _switch == 1;
}

void GracePeriodProviders::setSwitchOn(bool on)
{
    // Going through switchOn() resolves the unread -1 first, so setting the value already
    // configured emits nothing.
    const bool was = switchOn();
    _switch = on ? 1 : 0;
    if (was != on) {
        emit switchChanged(on);
        emit reloadRequested();
    }
}

void GracePeriodProviders::resetForTest()
{
    _switch = -1;
}
