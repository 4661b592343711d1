#include "core/startup/root_page_state.h"

bool RootPageState::needAuth(qint64 pauseTime, qint64 nowMs)
{
    if (pauseTime < 0)
        return true;
    if (pauseTime == 0)
        return false;
    return nowMs - pauseTime > kRelockAfterMs;
}

bool RootPageState::onResume(qint64 nowMs)
{
    if (needAuth(_lastPauseTime, nowMs))
        return true;
    _lastPauseTime = 0;
    return false;
}

std::optional<QString> RootPageState::trackAppStartOnce(bool lockSet, bool quickOpenOn, qint64 nowMs)
{
    if (_appStartTracked)
        return std::nullopt;
    _appStartTracked = true;
    if (!lockSet)
        return quickOpenOn ? QStringLiteral("quick_open") : QStringLiteral("default");
    return needAuth(_lastPauseTime, nowMs) ? QStringLiteral("password") : QStringLiteral("default");
}

bool RootPageState::beginQuickOpen()
{
    if (_quickOpenDone || _openedExternally)
        return false;
    _quickOpenDone = true;
    return true;
}
