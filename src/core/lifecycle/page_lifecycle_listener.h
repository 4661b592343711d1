#pragma once

#include <QtGlobal>
#include <qnamespace.h>

#include <functional>
#include <optional>

// The application's lifecycle as pages see it.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// The platform's application states mapped onto the lifecycle: active is
// resumed, suspended is paused.
AppLifecycleState appLifecycleStateFromQt(Qt::ApplicationState state);

// Tells a page how long the application was away when it comes back. The
// page feeds it every lifecycle change (the UI wires the application's
// state signal to `didChangeAppLifecycleState`); the time comes from Clock.
class PageLifecycleListener {
public:
    explicit PageLifecycleListener(
        std::function<void(qint64 awayMs)> onResume, std::function<void()> onPause = {});

    void didChangeAppLifecycleState(AppLifecycleState state);

    std::optional<AppLifecycleState> lastState() const { return _lastState; }
    // -1 until the application first goes to the background.
    qint64 timeOfLeaving() const { return _timeOfLeaving; }

private:
    void leave();

    std::function<void(qint64)> _onResume;
    std::function<void()> _onPause;
    std::optional<AppLifecycleState> _lastState;
    qint64 _timeOfLeaving = -1;
};
