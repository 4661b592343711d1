/*
 * Measures each click from the last accepted one: by default 2999 ms is refused, 3000 accepted.
 */
#include "core/utils/click_interval_guard.h"

#include "common/time/clock.h"

bool ClickIntervalGuard::accept()
{
    const qint64 now = nowMs();
    if (now - _lastClickMs < _minimumIntervalMs)
        return false;
    _lastClickMs = now;
    return true;
}
