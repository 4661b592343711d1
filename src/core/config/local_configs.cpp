/*
 * Caches a per-user switch in a static flag: -1 unread, 0 off, 1 on.
 */
#include "core/config/local_configs.h"

#include "core/kv/kv.h"

int LocalConfigs::_vibrateFlag = -1;

bool LocalConfigs::isVibrateOn()
{
    if (_vibrateFlag < 0)
        _vibrateFlag = KV::getUserBool(QStringLiteral("isVibrateOpen")) ? 1 : 0;
    return _vibrateFlag == 1;
}

void LocalConfigs::resetForTest()
{
    _vibrateFlag = -1;
}
