#include "core/lifecycle/page_lifecycle_listener.h"

#include "common/time/clock.h"

AppLifecycleState appLifecycleStateFromQt(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    }
    return AppLifecycleState::inactive;
}

PageLifecycleListener::PageLifecycleListener(
    std::function<void(qint64 awayMs)> onResume, std::function<void()> onPause)
    : _onResume(std::move(onResume))
    , _onPause(std::move(onPause))
{
}

void PageLifecycleListener::leave()
{
    if (_onPause)
        _onPause();
    _timeOfLeaving = nowMs();
}

void PageLifecycleListener::didChangeAppLifecycleState(AppLifecycleState state)
{
    // The absence starts when the app stops being in front: on a desktop
    // that is mostly "inactive" (another window took the focus, or the
    // window was minimised), which Qt reports there instead of paused.
    if (state != AppLifecycleState::resumed && state != AppLifecycleState::detached && _awaySince < 0)
        _awaySince = nowMs();
    switch (state) {
    case AppLifecycleState::resumed:
        // Never having left is no absence: without this a first resume would
        // report the whole time since the epoch.
        if (_onResume)
            _onResume(_awaySince < 0 ? 0 : nowMs() - _awaySince);
        _awaySince = -1;
        break;
    case AppLifecycleState::paused:
        leave();
        break;
    case AppLifecycleState::hidden:
        // From paused to hidden the application was already away.
        if (_lastState == AppLifecycleState::inactive || _lastState == AppLifecycleState::resumed)
            leave();
        break;
    case AppLifecycleState::inactive:
    case AppLifecycleState::detached:
        break;
    }
    _lastState = state;
}
